// The main window's messages on Windows: each one handed to the window
// model, or to the control or the layout it concerns.
#include "win32/main_window.h"

#include <string>
#include <vector>

#include "win32/correction_window.h"
#include "win32/form_focus.h"
#include "win32/input_line_edit.h"
#include "win32/status_bar.h"
#include "win32/teaching_window.h"
#include "win32/window_messages.h"

namespace besedka {

// --- Events --------------------------------------------------------------------

bool MainWindow::TranslateKey(MSG& msg) {
  if (!IsWindow(window_)) return false;
  NoteSwitchingInput(msg);
  if (teaching_->TranslateKey(msg) || correction_->TranslateKey(msg)) return true;
  return TranslateAcceleratorW(window_, accelerators_, &msg) != 0;
}

int MainWindow::RunEvents() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Until the controls are built, the window is the system's alone.
  if (self == nullptr || self->status_bar_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->OnMessage(message, wparam, lparam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case kFocusLeftInputMessage:
      if (GetFocus() != InputLine()) model_.OnFocusLeftInput();
      return 0;
    case kKnowledgeChangedMessage:
      model_.OnKnowledgeChanged();
      return 0;
    case WM_SETFOCUS:
      // The window's focus is the input line's.
      SetFocus(InputLine());
      return 0;
    case WM_TIMER:
      if (wparam == TimerId(WindowTimer::kLoadingSequence)) model_.OnLoadingTick();
      if (wparam == TimerId(WindowTimer::kIdleSecond)) model_.OnSecond();
      if (wparam == TimerId(WindowTimer::kFarewellStep)) model_.OnFarewellTick();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // A read-only Edit asks as a static control does.
      if (reinterpret_cast<HWND>(lparam) == InputLine()) {
        return reinterpret_cast<LRESULT>(input_line_->Colours(reinterpret_cast<HDC>(wparam)));
      }
      break;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wparam);
      const std::vector<std::string> paths = DroppedPaths(drop);
      DragFinish(drop);
      teaching_->Model().OnFilesDropped(paths);
      return 0;
    }
    case WM_INITMENUPOPUP:
      FollowKnowledgeMenu();
      break;
    case WM_PAINT:
      DrawFrames();
      return 0;
    case WM_SIZE:
      // Only the status bar moves: it keeps to the bottom edge.
      status_bar_->LayOut();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the layout at that DPI, in the
      // place and size the system suggests for it.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      dpi_ = HIWORD(wparam);
      LayOut();
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      GrowToHold();
      return 0;
    }
    case WM_SYSCOLORCHANGE:
      // The common controls hear of it only from their parent.
      SendMessageW(StatusBar(), WM_SYSCOLORCHANGE, 0, 0);
      SendMessageW(ChatView(), WM_SYSCOLORCHANGE, 0, 0);
      PaintControls();
      return 0;
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // Fonts, high contrast or the theme: everything again.
      FollowDesktop();
      break;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // The knowledge windows, not owned by this one, go with it.
      ShowWindow(teaching_->Handle(), SW_HIDE);
      ShowWindow(correction_->Handle(), SW_HIDE);
      model_.OnClosed();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void MainWindow::FollowKnowledgeMenu() {
  // No second run while one goes on.
  const bool running = teaching_->Model().Running();
  EnableMenuItem(GetMenu(window_), kTeachFromFileCommand,
                 MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
}

void MainWindow::OnCommand(WORD id, WORD code, HWND control) {
  if (control == ChatView() && code == EN_SETFOCUS) {
    PostMessageW(window_, kFocusLeftInputMessage, 0, 0);
    return;
  }
  if (control == InputLine()) {
    if (code == EN_CHANGE) input_line_->OnChange();
    return;
  }
  switch (id) {
    case kNewDialogueCommand:
      model_.OnNewDialogue();
      break;
    case kExitCommand:
      model_.OnExit();
      break;
    case kTeachFromFileCommand:
      teaching_->Model().OnFilesChosen(knowledge_.choose_files(window_));
      break;
    case kFindAndCorrectCommand:
      correction_->Model().OnOpen();
      break;
    case kSayCommand:
      // From the button, or from the Insert key's accelerator.
      if (control == SayButton()) {
        model_.OnSay();
      } else {
        model_.OnInsertKey();
      }
      break;
    default:
      break;
  }
}

}  // namespace besedka
