// The teaching window on Qt: a thin view over the teaching model. A dialog
// that keeps no one from the chat, with the stage line, the progress bar,
// the result and one button, "Отмена" while a run goes on and "Закрыть"
// once it has ended; the model's questions in boxes of their own over it;
// the model's jobs on a thread of its own, its ticks from a timer.
#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "window/job_thread.h"
#include "window/teaching_model.h"
#include "window/teaching_view.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace besedka {

// Controls and the timer carry object names: "TeachingStage",
// "TeachingProgress", "TeachingResult", "TeachingButton", "TeachingTimer".
class TeachingWindow : public QDialog, private TeachingView {
  Q_OBJECT

 public:
  // parent: the main window, over which the window and the questions of
  // dropped files stand. Each job gets a file system from make_files.
  TeachingWindow(QWidget* parent, FileSystemMaker make_files,
                 FileOpener open = OpenFileToTeach);
  ~TeachingWindow() override;

  TeachingModel& Model() { return model_; }

 public slots:
  // Escape and the window's close button go to the model.
  void reject() override;

 signals:
  // What the main window shows of a run: whether "Научить из файла..." can
  // be chosen, and that the knowledge was taught (its count is to be shown
  // anew).
  void teachFromFileEnabled(bool enabled);
  void knowledgeTaught();

 private:
  void BuildControls();
  void ButtonClicked();
  // Where the questions stand: over this window when it is shown, else
  // over the main window.
  QWidget* QuestionParent();

  // TeachingView: drawing what the model says.
  void OpenTeaching() override;
  void SetTeachingStage(std::string_view text) override;
  void SetTeachingProgress(int percent) override;
  void SetCancelEnabled(bool enabled) override;
  void ShowTeachingResult(std::string_view text) override;
  void CloseTeaching() override;
  bool AskYesNo(std::string_view question) override;
  std::optional<std::size_t> AskChoice(std::string_view title, std::string_view question,
                                       const std::vector<std::string>& choices) override;
  void ShowMessage(std::string_view text) override;
  void EnableTeachFromFile(bool enabled) override;
  void KnowledgeTaught() override;
  void StartJob(std::shared_ptr<BackgroundJob> job) override;
  void StartJobTicks(int interval_ms) override;
  void StopJobTicks() override;

  QLabel* stage_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QPushButton* button_ = nullptr;
  QTimer* job_timer_ = nullptr;
  // The run has ended: the button is "Закрыть".
  bool ended_ = false;

  TeachingModel model_;
  // Last, so that a job still running is stopped before the rest goes.
  JobThread jobs_;
};

}  // namespace besedka
