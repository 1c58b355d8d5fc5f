// The window "Найти и исправить" on Qt: a thin view over the correction
// model. A dialog that keeps no one from the chat, with the search field,
// the list of matches (the rows that hold the text in bold), the changes
// waiting to be saved, the status line and the buttons; the model's
// questions in boxes of their own over it; its jobs on a thread of its own,
// its ticks from a timer.
#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "window/correction_model.h"
#include "window/correction_view.h"
#include "window/job_thread.h"
#include "window/window_texts.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace besedka {

// Controls and the timer carry object names: "SearchField", "MatchList",
// "PendingList", "CorrectionStatus", "RemoveReplyButton",
// "ChangeReplyButton", "RemoveKeyButton", "SaveButton", "CloseButton",
// "CorrectionTimer".
class CorrectionWindow : public QDialog, private CorrectionView {
  Q_OBJECT

 public:
  // Each job gets a file system from make_files.
  CorrectionWindow(QWidget* parent, FileSystemMaker make_files);
  ~CorrectionWindow() override;

  CorrectionModel& Model() { return model_; }

 public slots:
  // Escape and the window's close button go to the model.
  void reject() override;

 signals:
  // A save has written the knowledge: the main window's count is to be
  // shown anew.
  void knowledgeCorrected();

 private:
  void BuildControls();
  QPushButton* MakeButton(std::string_view caption, const window_texts::AccessibleText& text,
                          const char* name);
  void ConnectEvents();

  // CorrectionView: drawing what the model says.
  void OpenCorrection() override;
  void RaiseCorrection() override;
  void CloseCorrection() override;
  void SetCorrectionStatus(std::string_view text) override;
  void ShowMatches(const std::vector<CorrectionRow>& rows,
                   std::optional<std::size_t> selected) override;
  void ShowPending(const std::vector<std::string>& changes) override;
  void EnableControls(const CorrectionControls& controls) override;
  std::optional<std::string> AskText(std::string_view title, std::string_view question,
                                     std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  CloseChoice AskSaveOnClose(std::string_view question) override;
  void ShowMessage(std::string_view text) override;
  void KnowledgeCorrected() override;
  void StartJob(std::shared_ptr<BackgroundJob> job) override;
  void StartJobTicks(int interval_ms) override;
  void StopJobTicks() override;

  QLineEdit* search_ = nullptr;
  QListWidget* matches_ = nullptr;
  QListWidget* pending_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* remove_reply_ = nullptr;
  QPushButton* change_reply_ = nullptr;
  QPushButton* remove_key_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
  QTimer* job_timer_ = nullptr;
  // The search after the keystrokes ("SearchTimer"): it fires once the
  // events waiting are taken, so a search that a newer keystroke has
  // replaced never runs, and typing never falls behind.
  QTimer* search_timer_ = nullptr;
  // The list is being filled as the model says: its selection changes are
  // the model's own, not the person's.
  bool showing_matches_ = false;
  // The window has just opened: the search field is to take the focus.
  bool focus_search_ = false;

  CorrectionModel model_;
  // Last, so that a job still running is stopped before the rest goes.
  JobThread jobs_;
};

}  // namespace besedka
