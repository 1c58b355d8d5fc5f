// The program's one window on Windows: a thin view over the window model,
// with Unicode Win32 calls. It builds the controls, hands each event to the
// model and draws what the model says.
#pragma once

#include <windows.h>

#include <string>

#include "window/window_layout.h"
#include "window/window_placement.h"
#include "window/window_model.h"
#include "window/window_view.h"

namespace besedka {

class Dialogue;
class ErrorBox;

// The commands of the menu, the Insert key and the button, as WM_COMMAND
// carries them.
enum : WORD {
  kNewDialogueCommand = 101,
  kExitCommand = 102,
  kSayCommand = 103,
};

// The main window. It owns every control, the menu, the Insert key's
// accelerator, the fonts and the window model; the dialogue engine and the
// error box are given to it and must outlive it. It lives on the thread
// that made it, whose events it needs.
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
  MainWindow(Dialogue& dialogue, ErrorBox& errors, HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Gives the window its size for its monitor's DPI and font, no larger than
  // the monitor's work area, centres it there and shows it.
  void Show(int show_command);
  // Lets the Insert key through its accelerator: true when msg was taken.
  bool TranslateKey(MSG& msg);
  // Runs the thread's events until the window has closed; the exit code.
  int RunEvents();

  // The model behind the window, for tests that step its time.
  WindowModel& Model() { return model_; }
  HWND Handle() const { return window_; }
  HWND ChatView() const { return chat_view_; }
  HWND InputLine() const { return input_line_; }
  HWND SayButton() const { return say_button_; }
  HWND StatusBar() const { return status_bar_; }
  // The layout in use: the designed one at Scale().
  const WindowLayout& Layout() const { return layout_; }
  double Scale() const { return scale_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK InputLineProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK SayButtonProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR data);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnInputLineMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnSayButtonMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // The builders, in the order the window is put together.
  void BuildControls();
  void BuildMenu();

  // The monitor's DPI, the desktop's fonts and colours: the layout at that
  // scale, the controls painted, again whenever any of them changes.
  void FollowDesktop();
  void LayOut();
  void LayOutStatusBar();
  void PaintControls();
  int StatusTextWidth(const std::wstring& text) const;
  int StatusPadding() const;
  // The client size that holds the controls and the status bar with its
  // texts; the outer size for a client size, frame and menu included.
  SIZE HeldClientSize() const;
  SIZE OuterSize(SIZE client) const;
  Size HeldOuterSize() const;
  // The work area of the window's monitor: the screen less the task bar.
  Box WorkArea() const;
  // Enlarges the window to hold what it holds, so that no text is cut, as
  // far as the work area allows; never shrinks it.
  void GrowToHold();

  // Events of the controls.
  void OnCommand(WORD id, WORD code, HWND control);
  void OnInputEdited();
  void PasteIntoInputLine();
  void DrawFrames();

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
  HWND chat_view_ = nullptr;
  HWND input_line_ = nullptr;
  HWND say_button_ = nullptr;
  HWND status_bar_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT window_font_ = nullptr;
  HFONT status_font_ = nullptr;
  HBRUSH input_brush_ = nullptr;
  COLORREF input_background_ = 0;
  COLORREF input_text_ = 0;

  unsigned dpi_ = 96;
  double scale_ = 1.0;
  WindowLayout layout_;
  std::wstring status_texts_[2];

  // The input line's text as the rules last left it.
  std::wstring input_text_before_;
  // Set while the view itself rewrites the input line.
  bool fitting_input_ = false;
  // A press of the button under way: it started on the button.
  bool say_pressed_ = false;
  WindowPlacement placement_;
};

}  // namespace besedka
