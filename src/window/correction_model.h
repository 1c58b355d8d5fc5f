// The model of the window "Найти и исправить": finding keys and replies as
// the person types, removing and changing replies, removing keys, and one
// save that never overwrites what was learned meanwhile. In standard C++,
// the loading and the save in jobs, time passing only as ticks.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge_corrections.h"
#include "window/background_job.h"
#include "window/correction_view.h"

namespace besedka {

// How the window is used:
//   1. "Найти и исправить..." opens it (OnOpen); the knowledge file is
//      loaded in a job, with a file system of its own (make_files).
//   2. Each change of the search text lists the key lines whose key or one
//      of whose replies holds it, letter case aside as besedka-base find
//      ignores it: each key, under it its replies, those that hold the text
//      marked; the first kMostKeysShown, and how many more. The knowledge
//      searched is the knowledge as it is now: when the file changed since
//      it was loaded (a turn learned, the teaching window or besedka-base
//      taught), it is loaded again in a job first, the changes not saved
//      made again on it, and the person told of those that no longer can.
//   3. With a reply selected: "Удалить ответ", "Изменить ответ..." (the
//      model asks for the new text and checks it); with a key or one of its
//      replies selected: "Удалить ключ..." (after a question). Each change
//      shows at once in the list and waits in the list of changes.
//   4. "Сохранить" saves them all in one save, in a job. When the file
//      changed meanwhile (a turn learned), nothing is written: the model
//      says so, the file is loaded again and the changes that still can be
//      made are shown again, to be saved again; those that cannot are named.
//   5. Closing with changes not saved asks whether to save them, drop them
//      or stay. While a save goes on the window stays open.
// Every call is made on the window's thread; texts from the view are UTF-8.
class CorrectionModel {
 public:
  static constexpr std::size_t kMostKeysShown = 50;

  // view must outlive the model.
  CorrectionModel(CorrectionView& view, FileSystemMaker make_files);
  CorrectionModel(const CorrectionModel&) = delete;
  CorrectionModel& operator=(const CorrectionModel&) = delete;

  // "Найти и исправить...": opens the window and loads the knowledge, or
  // brings the open window forward.
  void OnOpen();
  // A tick of the job timer.
  void OnJobTick();
  void OnSearchChanged(std::string_view text);
  // The row of the list now selected, or none.
  void OnSelectionChanged(std::optional<std::size_t> row);
  void OnRemoveReply();
  void OnChangeReply();
  void OnRemoveKey();
  void OnSave();
  // "Закрыть", Escape or the window's close button.
  void OnClose();

  enum class Step { kClosed, kLoading, kNotLoaded, kReady, kReloading, kSaving };
  Step CurrentStep() const { return step_; }
  const std::vector<CorrectionRow>& Rows() const { return rows_; }
  const std::vector<std::string>& PendingTexts() const { return pending_; }
  const std::string& StatusText() const { return status_; }
  const CorrectionControls& Controls() const { return controls_; }

 private:
  struct Loaded {
    std::unique_ptr<KnowledgeCorrections> corrections;
    std::string error;  // the store's message when it could not be loaded
    // Loaded again: the pending changes that could not be made again.
    std::vector<Correction> no_longer_apply;
  };
  struct Saved {
    std::unique_ptr<KnowledgeCorrections> corrections;
    CorrectionSaveResult result;
  };
  // Where a row of the list points: the key's index in matches_, and the
  // reply's in its replies for a reply row.
  struct RowPlace {
    std::size_t key = 0;
    std::optional<std::size_t> reply;
  };

  void FinishLoading();
  // The knowledge file changed since it was loaded: loaded again in a job,
  // the pending changes with it.
  void StartReloading();
  void FinishReloading();
  void FinishSaving();
  // A job that held the corrections failed: nothing is left to show.
  void Lost(const std::string& status);
  void StartSave();
  void Close();
  // Lists the matches of the search text anew, keeping the selection's
  // place.
  void Refresh();
  void ShowPendingChanges();
  void FollowSelection();
  // The selected row's place, when a row is selected.
  std::optional<RowPlace> Selected() const;
  // Tells the person why a change was not made.
  void Refuse(const CorrectionCheck& check);
  void SetStatus(std::string text);
  void Tell(std::string_view text);

  CorrectionView& view_;
  FileSystemMaker make_files_;

  Step step_ = Step::kClosed;
  bool asking_ = false;
  bool close_after_save_ = false;
  std::unique_ptr<KnowledgeCorrections> corrections_;
  std::shared_ptr<ResultJob<Loaded>> load_job_;
  std::shared_ptr<ResultJob<Saved>> save_job_;

  std::string search_;  // UTF-8
  KnowledgeMatches matches_;
  std::vector<CorrectionRow> rows_;
  std::vector<RowPlace> places_;
  std::optional<std::size_t> selected_;
  std::vector<std::string> pending_;
  std::string status_;
  CorrectionControls controls_;
};

}  // namespace besedka
