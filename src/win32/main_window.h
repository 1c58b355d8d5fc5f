// The program's one window on Windows: a thin view over the window model,
// with Unicode Win32 calls. It builds the controls, hands each event to the
// model and draws what the model says.
#pragma once

#include <windows.h>

#include <memory>

#include "win32/files_to_teach.h"
#include "win32/question_box.h"
#include "window/background_job.h"
#include "window/window_layout.h"
#include "window/window_model.h"
#include "window/window_placement.h"
#include "window/window_view.h"

namespace besedka {

class ChatRichEdit;
class CorrectionWindow;
class Dialogue;
class ErrorBox;
class InputLineEdit;
class SayButtonControl;
class StatusBarControl;
class TeachingWindow;

// The commands of the menu, the Insert key and the button, as WM_COMMAND
// carries them.
enum : WORD {
  kNewDialogueCommand = 101,
  kExitCommand = 102,
  kSayCommand = 103,
  kTeachFromFileCommand = 104,
  kFindAndCorrectCommand = 105,
};

// What the menu "Знания" works with: a file system of the phrase base for
// each job, and how files and answers are asked for (the system's dialog
// and the question boxes, or a test's).
struct KnowledgeWiring {
  FileSystemMaker make_files;
  FileChooser choose_files = ChooseFilesToTeach;
  QuestionAsker ask = AskInBox;
};

// The main window. It owns every control, the menu, the Insert key's
// accelerator, the window's font and the window model; the dialogue engine
// and the error box are given to it and must outlive it. It lives on the
// thread that made it, whose events it needs.
//
// The frames are drawn on the window itself; the chat view (a read-only
// Rich Edit), the input line (an Edit), the button and the status bar are
// its children. The input line's state needs no polling: the model hears of
// every change of the text and of the focus going to another control.
class MainWindow : private WindowView {
 public:
  // The window's class name, for FindWindowW.
  static constexpr const wchar_t* kClassName = L"BesedkaMainWindow";

  // Makes the window and its controls, hidden, and tells the model it was
  // created (which starts the timers and loads the knowledge file). Where
  // the system gives no window (no desktop to show it on), Handle() is null
  // and nothing else happens.
  MainWindow(Dialogue& dialogue, ErrorBox& errors, HINSTANCE instance,
             KnowledgeWiring knowledge = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Gives the window its size for its monitor's DPI and font, no larger than
  // the monitor's work area, centres it there and shows it.
  void Show(int show_command);
  // Lets the Insert key through its accelerator, and the keys of the
  // knowledge windows (Tab, Escape, Enter, mnemonics) to them: true when
  // msg was taken.
  bool TranslateKey(MSG& msg);
  // Runs the thread's events until the window has closed; the exit code.
  int RunEvents();

  // The id of the window's timer that ticks timer into the model.
  static UINT_PTR TimerId(WindowTimer timer);

  // The model behind the window, for tests that step its time.
  WindowModel& Model() { return model_; }
  HWND Handle() const { return window_; }
  HWND ChatView() const;
  HWND InputLine() const;
  HWND SayButton() const;
  HWND StatusBar() const;
  // The teaching window and "Найти и исправить", made hidden with the window.
  TeachingWindow& Teaching() { return *teaching_; }
  CorrectionWindow& Correction() { return *correction_; }
  // The layout in use: the designed one at Scale().
  const WindowLayout& Layout() const { return layout_; }
  double Scale() const { return scale_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WORD id, WORD code, HWND control);
  // The menu "Знания" about to open: its items as the knowledge windows allow.
  void FollowKnowledgeMenu();

  // The builders, in the order the window is put together.
  void BuildWindow();
  void BuildChatView();
  void BuildInputLine();
  void BuildSayButton();
  void BuildMenu();
  void BuildStatusBar();
  void BuildAccelerators();
  void BuildKnowledgeWindows();

  // The monitor's DPI, the desktop's fonts and colours: the layout at that
  // scale, the controls painted, again whenever any of them changes.
  void FollowDesktop();
  void LayOut();
  void PaintControls();
  void DrawFrames();
  // The outer size that holds the controls and the status bar with its
  // texts, frame and menu included.
  Size HeldOuterSize() const;
  // The work area of the window's monitor: the screen less the task bar.
  Box WorkArea() const;
  // Enlarges the window to hold what it holds, so that no text is cut, as
  // far as the work area allows; never shrinks it.
  void GrowToHold();

  // WindowView: drawing what the model says.
  void AppendChatLine(std::string_view text, Speaker speaker, bool first_line) override;
  void ClearChat() override;
  void ClearInput() override;
  void SetInputReadOnly(bool read_only) override;
  void FocusInput() override;
  void SetSayEnabled(bool enabled) override;
  void SetStatus(StatusPanel panel, std::string_view text) override;
  void ShowError(std::string_view message) override;
  void StartTimer(WindowTimer timer, int interval_ms) override;
  void StopTimer(WindowTimer timer) override;
  Box Frame() const override;
  Size SmallestFrame() const override;
  void SetFrame(const Box& frame) override;
  void Close() override;

  ErrorBox& errors_;
  HINSTANCE instance_;
  WindowModel model_;

  HWND window_ = nullptr;
  std::unique_ptr<ChatRichEdit> chat_view_;
  std::unique_ptr<InputLineEdit> input_line_;
  std::unique_ptr<SayButtonControl> say_button_;
  std::unique_ptr<StatusBarControl> status_bar_;
  HACCEL accelerators_ = nullptr;
  HFONT window_font_ = nullptr;
  KnowledgeWiring knowledge_;
  std::unique_ptr<TeachingWindow> teaching_;
  std::unique_ptr<CorrectionWindow> correction_;

  unsigned dpi_ = 96;
  double scale_ = 1.0;
  WindowLayout layout_;
  WindowPlacement placement_;
};

}  // namespace besedka
