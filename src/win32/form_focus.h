// The keyboard focus of a knowledge window or a question box, kept as a
// dialog keeps it: the control that had it when another window was
// activated gets it back when the window is active again (a plain window
// would take the focus itself, and typing would go nowhere).
//
// A window just opened also keeps the activation that a window manager
// hands back to the window the person came from before the person did
// anything: under Wine an X window manager focuses the main window once the
// file dialog or a question box has gone, a moment after the new window
// was shown, and the keys meant for the new window then go to the chat.
#pragma once

#include <windows.h>

namespace besedka {

// Tells the windows of every press of a mouse button, of Alt or of the
// Windows key that the program's event loops see: how the person goes to
// another window, whose activation is then the person's choice.
void NoteSwitchingInput(const MSG& msg);

class FormFocus {
 public:
  // The window was opened for the person to work in, with the focus on
  // control: activated, control focused, and the activation kept until the
  // person does something.
  void Opened(HWND window, HWND control);
  // The focus to control: at once when the window is active, else when it
  // next is.
  void Focus(HWND window, HWND control);
  // WM_ACTIVATE; WM_TIMER, true when it was this one's.
  void OnActivate(HWND window, WPARAM wparam, LPARAM lparam);
  bool OnTimer(HWND window, UINT_PTR timer);
  void Hidden() { keep_ = false; }

  // The timer that looks, a moment after the activation went, whether the
  // person did anything; a form's other timers have other ids.
  static constexpr UINT_PTR kTakeBackTimerId = 20;

 private:
  HWND focus_ = nullptr;
  // Set from the opening to the first time another window of the program
  // takes the activation: it is taken back when no switching input came
  // since the opening, nor within a moment after (a click on that window
  // comes just after the window manager's focus move).
  bool keep_ = false;
  unsigned switching_at_opening_ = 0;
};

}  // namespace besedka
