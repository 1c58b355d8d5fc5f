// The window "Найти и исправить" on Windows: a thin view over the
// correction model, a window of its own beside the main window. Its search
// field, the list of matches (the rows holding the searched text in bold),
// the changes waiting to be saved, the status line and the buttons; the
// model's questions in boxes of their own; its jobs on a thread of its own.
#pragma once

#include <windows.h>

#include <memory>

#include "win32/form_window.h"
#include "win32/question_box.h"
#include "win32/text_widths.h"
#include "window/correction_model.h"
#include "window/correction_view.h"
#include "window/job_thread.h"

namespace besedka {

class CorrectionWindow final : public CorrectionView, private FormEvents {
 public:
  static constexpr const wchar_t* kClassName = L"BesedkaCorrectionWindow";
  // The controls' ids, in the order Tab goes through them.
  static constexpr WORD kSearchLabelId = 501;
  static constexpr WORD kSearchId = 502;
  static constexpr WORD kMatchesLabelId = 503;
  static constexpr WORD kMatchesId = 504;
  static constexpr WORD kRemoveReplyId = 505;
  static constexpr WORD kChangeReplyId = 506;
  static constexpr WORD kRemoveKeyId = 507;
  static constexpr WORD kSaveId = 508;
  static constexpr WORD kPendingLabelId = 509;
  static constexpr WORD kPendingId = 510;
  static constexpr WORD kStatusId = 511;
  static constexpr WORD kCloseId = 512;

  // chat is the main window, which must outlive this one.
  CorrectionWindow(ChatWindowParts chat, FileSystemMaker make_files, QuestionAsker ask);
  ~CorrectionWindow() override;
  CorrectionWindow(const CorrectionWindow&) = delete;
  CorrectionWindow& operator=(const CorrectionWindow&) = delete;

  CorrectionModel& Model() { return model_; }
  HWND Handle() const { return window_; }
  HWND Control(WORD id) const { return GetDlgItem(window_, id); }
  // Tab, Escape, Enter and the mnemonics of a shown window: true when msg
  // was taken.
  bool TranslateKey(MSG& msg);
  // A change of the search text whose search has not run yet (see OnCommand),
  // and how many searches the typing has run.
  bool SearchPending() const { return search_pending_; }
  std::size_t SearchesRun() const { return searches_run_; }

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
  void StartJob(std::shared_ptr<BackgroundJob> job) override;
  void StartJobTicks(int interval_ms) override;
  void StopJobTicks() override;
  void KnowledgeCorrected() override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WORD id, WORD code);
  void Build();
  // FormEvents: the layout and the fonts at dpi and the desktop's font, the
  // job's ticks and the close box, through the model.
  void FollowDesktop(unsigned dpi) override;
  void OnJobTick() override { model_.OnJobTick(); }
  void OnCloseAsked() override { model_.OnClose(); }
  // A row of the list of matches: bold when it holds the searched text.
  void DrawMatch(const DRAWITEMSTRUCT& item);

  ChatWindowParts chat_;
  QuestionAsker ask_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  // How wide the rows of the two lists are drawn, for their scroll width.
  TextWidths matches_widths_;
  TextWidths pending_widths_;
  FormFocus focus_;
  FormLayout layout_;
  // Set while the view itself changes the controls, whose notifications
  // are then not the person's.
  bool drawing_ = false;
  bool search_pending_ = false;
  std::size_t searches_run_ = 0;
  // The control the focus left when it was greyed out, to go back to.
  HWND focus_back_ = nullptr;
  CorrectionModel model_;
  // Last, so that a job still running is stopped before the rest goes.
  JobThread jobs_;
};

}  // namespace besedka
