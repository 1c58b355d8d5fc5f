// The teaching window on Windows: a thin view over the teaching model, a
// window of its own beside the main window, so that the conversation goes
// on while it is open. It shows the stage, the progress and the result,
// asks the model's questions in boxes of their own and runs its jobs.
#pragma once

#include <windows.h>

#include <memory>

#include "win32/form_window.h"
#include "win32/question_box.h"
#include "window/job_thread.h"
#include "window/teaching_model.h"
#include "window/teaching_view.h"

namespace besedka {

class TeachingWindow final : public TeachingView, private FormEvents {
 public:
  static constexpr const wchar_t* kClassName = L"BesedkaTeachingWindow";
  // The controls' ids.
  static constexpr WORD kStageId = 401;
  static constexpr WORD kProgressId = 402;
  static constexpr WORD kResultId = 403;
  static constexpr WORD kButtonId = 404;

  // chat is the main window, which must outlive this one.
  TeachingWindow(ChatWindowParts chat, FileSystemMaker make_files, QuestionAsker ask);
  ~TeachingWindow() override;
  TeachingWindow(const TeachingWindow&) = delete;
  TeachingWindow& operator=(const TeachingWindow&) = delete;

  TeachingModel& Model() { return model_; }
  // The window, made hidden at the start; null once gone.
  HWND Handle() const { return window_; }
  HWND Stage() const { return GetDlgItem(window_, kStageId); }
  HWND Progress() const { return GetDlgItem(window_, kProgressId); }
  HWND Result() const { return GetDlgItem(window_, kResultId); }
  HWND Button() const { return GetDlgItem(window_, kButtonId); }
  // Tab, Escape, Enter and the mnemonics of a shown window: true when msg
  // was taken.
  bool TranslateKey(MSG& msg);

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
  void StartJob(std::shared_ptr<BackgroundJob> job) override;
  void StartJobTicks(int interval_ms) override;
  void StopJobTicks() override;
  void KnowledgeTaught() override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void Build();
  // FormEvents: the layout and the font at dpi and the desktop's font, the
  // job's ticks and the close box, through the model.
  void FollowDesktop(unsigned dpi) override;
  void OnJobTick() override { model_.OnJobTick(); }
  void OnCloseAsked() override { model_.OnClose(); }
  // The window a question stands over: this one when shown, else the main.
  HWND QuestionOwner() const;

  ChatWindowParts chat_;
  QuestionAsker ask_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  FormFocus focus_;
  FormLayout layout_;
  bool ended_ = false;  // the result shows, and the button is "Закрыть"
  TeachingModel model_;
  // Last, so that a job still running is stopped before the rest goes.
  JobThread jobs_;
};

}  // namespace besedka
