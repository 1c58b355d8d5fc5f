// The focus of a knowledge window or a question box across activations.
#include "win32/form_focus.h"

namespace besedka {
namespace {

// How many switching inputs the event loops have seen.
unsigned switching_inputs = 0;

bool OfThisProgram(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

bool OwnedBy(HWND window, HWND owner) {
  for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER)) {
    if (up == owner) return true;
  }
  return false;
}

}  // namespace

void NoteSwitchingInput(const MSG& msg) {
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN:
      ++switching_inputs;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (msg.wParam == VK_MENU || msg.wParam == VK_LWIN || msg.wParam == VK_RWIN) {
        ++switching_inputs;
      }
      break;
    default:
      break;
  }
}

// How long after the activation went a click of the person's is looked for.
constexpr UINT kTakeBackDelayMs = 100;

void FormFocus::Opened(HWND window, HWND control) {
  focus_ = control;
  keep_ = true;
  switching_at_opening_ = switching_inputs;
  SetForegroundWindow(window);
  SetFocus(control);
}

void FormFocus::Focus(HWND window, HWND control) {
  focus_ = control;
  if (GetActiveWindow() == window) SetFocus(control);
}

void FormFocus::OnActivate(HWND window, WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window, focus)) focus_ = focus;
    // Another window of the program took the activation, not one of this
    // window's own boxes: unless the person clicked or pressed Alt or the
    // Windows key, the window manager moved it, and it comes back.
    auto* other = reinterpret_cast<HWND>(lparam);
    if (keep_ && other != nullptr && OfThisProgram(other) && !OwnedBy(other, window)) {
      keep_ = false;
      SetTimer(window, kTakeBackTimerId, kTakeBackDelayMs, nullptr);
    }
    return;
  }
  if (HIWORD(wparam) != 0) return;  // activated while minimized
  HWND target = focus_;
  if (target == nullptr || !IsChild(window, target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target)) {
    target = GetNextDlgTabItem(window, nullptr, FALSE);
  }
  if (target != nullptr) SetFocus(target);
}

bool FormFocus::OnTimer(HWND window, UINT_PTR timer) {
  if (timer != kTakeBackTimerId) return false;
  KillTimer(window, kTakeBackTimerId);
  HWND foreground = GetForegroundWindow();
  if (IsWindowVisible(window) && switching_inputs == switching_at_opening_ && foreground != window &&
      foreground != nullptr && OfThisProgram(foreground) && !OwnedBy(foreground, window)) {
    SetForegroundWindow(window);
  }
  return true;
}

}  // namespace besedka
