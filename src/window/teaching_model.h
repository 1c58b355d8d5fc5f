// The teaching window's model: teaching the knowledge file from the files a
// person chose or dropped onto the window, with the progress, the question
// whom to teach from, the summary and a cancel that writes nothing. In
// standard C++, with the long work in jobs and time passing only as ticks,
// so that tests step it exactly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "knowledge/file_to_teach.h"
#include "window/background_job.h"
#include "knowledge/teaching.h"
#include "window/teaching_view.h"

namespace besedka {

// Opens a file to teach from by its path: OpenFileToTeach, or a test's.
using FileOpener = std::function<FileToTeach(const std::string& path)>;

// A run, as the person sees it:
//   1. "Научить из файла..." gives the files the desktop's file dialog
//      chose (OnFilesChosen); a file dropped onto the window gives them
//      after the model's question (OnFilesDropped).
//   2. The files are read in a job, the teaching window showing which and
//      how far.
//   3. When they name people, the model asks whom to teach from.
//   4. The knowledge file is taught in a job: merged and saved under the
//      base lock, which a turn of the chat waits for at most that long.
//   5. The summary, or what went wrong, with the file named: a file that
//      cannot be read, a cut export, a picture end the run, and nothing is
//      written.
// "Отмена" (OnCancel) at any step writes nothing; the model waits for the
// job to stop, then says so. Only one run at a time.
//
// The view forwards the events of the teaching window and its job ticks to
// the On... call of the same name; every call is made on the window's
// thread. Paths are UTF-8.
class TeachingModel {
 public:
  // view must outlive the model.
  TeachingModel(TeachingView& view, FileSystemMaker make_files,
                FileOpener open = OpenFileToTeach);
  TeachingModel(const TeachingModel&) = delete;
  TeachingModel& operator=(const TeachingModel&) = delete;

  // The files chosen in the file dialog: a run starts. While a run goes on,
  // the person is told to wait, and nothing else happens.
  void OnFilesChosen(const std::vector<std::string>& paths);
  // Files dropped onto the window: OnFilesChosen once the person said yes
  // to "Научить из файла «...»?".
  void OnFilesDropped(const std::vector<std::string>& paths);
  // A tick of the job timer: the progress, and the next step once the job
  // has finished. A tick with no job running does nothing.
  void OnJobTick();
  // "Отмена" or Escape while a run goes on.
  void OnCancel();
  // "Закрыть", Escape or the window's close button: closes the window once
  // the run has ended; while it goes on, the same as "Отмена".
  void OnClose();

  enum class Step { kNone, kReading, kTeaching, kCancelling, kEnded };
  Step CurrentStep() const { return step_; }
  bool Running() const;
  // What the window shows: the stage, the progress, the result (UTF-8).
  const std::string& StageText() const { return stage_; }
  int ProgressPercent() const { return percent_; }
  const std::string& ResultText() const { return result_; }

 private:
  struct ReadOutcome;

  void StartReading(const std::vector<std::string>& paths);
  void StartTeaching(std::shared_ptr<const std::vector<TeachingSource>> sources,
                     std::string speaker);
  void FinishReading(ResultJob<ReadOutcome>& job);
  void FinishTeaching(ResultJob<TeachResult>& job);
  // Whom to teach from: true and the name (empty: everybody), or false when
  // the person closed the question.
  bool AskSpeaker(const std::vector<TeachingSource>& sources, std::string& speaker);
  void ShowProgress(const JobProgress& progress);
  void SetStage(std::string text);
  void SetProgress(int percent);
  void End(std::string text);

  TeachingView& view_;
  FileSystemMaker make_files_;
  FileOpener open_;

  Step step_ = Step::kNone;
  bool window_open_ = false;
  bool asking_ = false;
  std::vector<std::string> names_;  // of the files being read, as shown
  std::shared_ptr<ResultJob<ReadOutcome>> read_job_;
  std::shared_ptr<ResultJob<TeachResult>> teach_job_;
  // What was read, for the summary; the teaching job reads it too.
  std::shared_ptr<const std::vector<TeachingSource>> sources_;
  // Whose answers are taught, when the files name people: the name asked
  // for, empty for everybody.
  std::optional<std::string> whose_;
  std::string stage_;
  int percent_ = 0;
  std::string result_;
};

}  // namespace besedka
