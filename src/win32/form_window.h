// What the knowledge windows and their questions share: a window class of
// their own, their scale and font at the monitor's DPI and the user's font,
// and controls made at their designed places times that scale.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "win32/form_focus.h"
#include "window/geometry.h"
#include "window/window_texts.h"

namespace besedka {

// The look of a form near window (its monitor's DPI, the desktop's message
// font): the scale its designed places are drawn at, and its font, which
// the caller deletes.
struct FormLook {
  unsigned dpi = 96;
  double scale = 1.0;
  HFONT font = nullptr;
};
FormLook LookNear(HWND window);
FormLook LookAt(unsigned dpi);

// A control of a form and its designed place in the form's client area.
struct ControlPlace {
  WORD id;
  Box designed;
};

// Lays a form out at dpi: every control at its designed place times the
// scale, in the font of that scale, and the client area designed_width by
// designed_height times the scale (top left corner kept). The new look; the
// caller deletes the font before, once the controls have the new one.
FormLook LayOutForm(HWND form, unsigned dpi, const ControlPlace* places, std::size_t count,
                    int designed_width, int designed_height);

// Registers, once, a class of top-level windows on the button face, with
// the program's icon, handled by procedure; the window's object comes as
// CreateWindowExW's last argument and is kept in GWLP_USERDATA.
void RegisterFormClass(HINSTANCE instance, const wchar_t* class_name, WNDPROC procedure);

// The object kept by RegisterFormClass's windows (null until WM_NCCREATE).
template <typename Form>
Form* FormOf(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    return form;
  }
  return reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The designed box times scale, rounded to whole pixels.
Box Scaled(const Box& designed, double scale);

// A child control of parent at its place, in the form's font, named for
// screen readers; text and the names are UTF-8 from window_texts.h.
HWND MakeControl(HWND parent, const wchar_t* window_class, std::string_view text, DWORD style,
                 const Box& place, WORD id, HFONT font,
                 const window_texts::AccessibleText& accessible);

// Gives a top-level window the outer size that holds a client area of
// client_width by client_height, centred over owner.
void SizeAndCentre(HWND window, HWND owner, int client_width, int client_height, unsigned dpi);
// Centres a top-level window over owner (the work area when none), wholly
// on the owner's monitor.
void CentreOver(HWND window, HWND owner);

void SetText(HWND window, std::string_view utf8);

// What a knowledge form does on the messages every form answers alike.
class FormEvents {
 public:
  // The layout and the font at dpi and the desktop's font.
  virtual void FollowDesktop(unsigned dpi) = 0;
  // The job timer ticked: the model looks at its running job.
  virtual void OnJobTick() = 0;
  // The close box, Alt+F4 or the system menu's Close.
  virtual void OnCloseAsked() = 0;

 protected:
  ~FormEvents() = default;
};

// The timer that ticks a form's model while a background job runs.
void StartJobTimer(HWND form, int interval_ms);
void StopJobTimer(HWND form);

// Answers the messages every form answers alike for form, whose handle is
// window (cleared once the window is gone): a move to a monitor of another
// DPI, a change of the desktop's font, the activation and the focus kept
// by focus, the mnemonics' focus moves, the job timer, the close box and
// the window's end. Nothing for other messages.
std::optional<LRESULT> AnswerFormMessage(FormEvents& form, FormFocus& focus, HWND& window,
                                         UINT message, WPARAM wparam, LPARAM lparam);

// WM_NEXTDLGCTL, which IsDialogMessage sends for a label's mnemonic and
// which only dialogs handle by themselves: the focus to the control it
// names, or to the next (previous) one Tab reaches.
void MoveFocusAsDialogs(HWND window, WPARAM wparam, LPARAM lparam);

}  // namespace besedka
