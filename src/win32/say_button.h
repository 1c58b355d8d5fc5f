// The button "Сказать" on Windows: a flat push button that never takes the
// keyboard focus, which stays in the input line.
#pragma once

#include <windows.h>

#include <functional>

namespace besedka {

// The button follows a press itself (the mouse captured, the pressed look)
// instead of leaving it to the system's button, whose own handling would
// take the focus. A click sends its parent WM_COMMAND with the button's id
// and BN_CLICKED, as every button does; it lives as long as its parent.
class SayButtonControl {
 public:
  // Makes the button, a child of parent; focus_taken is called should
  // anything give it the focus all the same.
  SayButtonControl(HWND parent, WORD id, HINSTANCE instance, std::function<void()> focus_taken);
  SayButtonControl(const SayButtonControl&) = delete;
  SayButtonControl& operator=(const SayButtonControl&) = delete;

  HWND Handle() const { return button_; }

 private:
  static LRESULT CALLBACK Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                               UINT_PTR id, DWORD_PTR data);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Whether the point of a mouse message lies on the button.
  bool Inside(LPARAM lparam) const;

  HWND parent_;
  WORD id_;
  HWND button_ = nullptr;
  std::function<void()> focus_taken_;
  // A press under way: it started on the button.
  bool pressed_ = false;
};

}  // namespace besedka
