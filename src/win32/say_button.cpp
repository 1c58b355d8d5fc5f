// The button that never takes the focus.
#include "win32/say_button.h"

#include <commctrl.h>

#include <utility>

#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

SayButtonControl::SayButtonControl(HWND parent, WORD id, HINSTANCE instance,
                                   std::function<void()> focus_taken)
    : parent_(parent), id_(id), focus_taken_(std::move(focus_taken)) {
  button_ = CreateWindowExW(0, WC_BUTTONW, Utf8ToWide(window_texts::kSay).c_str(),
                            WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
  SetWindowSubclass(button_, &SayButtonControl::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  GiveAccessibleName(button_, Utf8ToWide(window_texts::kSayButtonAccessible.name),
                     Utf8ToWide(window_texts::kSayButtonAccessible.description));
}

LRESULT CALLBACK SayButtonControl::Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                 UINT_PTR /*id*/, DWORD_PTR data) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, &SayButtonControl::Proc, kSubclassId);
  return reinterpret_cast<SayButtonControl*>(data)->OnMessage(message, wparam, lparam);
}

bool SayButtonControl::Inside(LPARAM lparam) const {
  RECT rect{};
  GetClientRect(button_, &rect);
  const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  return PtInRect(&rect, point) != FALSE;
}

LRESULT SayButtonControl::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(button_)) return 0;
      pressed_ = true;
      SetCapture(button_);
      SendMessageW(button_, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (pressed_) SendMessageW(button_, BM_SETSTATE, Inside(lparam), 0);
      break;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        const bool clicked = Inside(lparam);
        if (GetCapture() == button_) ReleaseCapture();
        SendMessageW(button_, BM_SETSTATE, FALSE, 0);
        if (clicked) {
          SendMessageW(parent_, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button_));
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (pressed_ && reinterpret_cast<HWND>(lparam) != button_) {
        pressed_ = false;
        SendMessageW(button_, BM_SETSTATE, FALSE, 0);
      }
      break;
    case WM_SETFOCUS:
      // Should anything give it the focus all the same, it goes back.
      if (focus_taken_) focus_taken_();
      break;
    default:
      break;
  }
  return DefSubclassProc(button_, message, wparam, lparam);
}

}  // namespace besedka
