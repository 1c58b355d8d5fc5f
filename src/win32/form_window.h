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

// How a control follows its form's client area when the person resizes it:
// of the width (height) the area has beyond the designed one, or lacks,
// the shares by which the control moves right (down) and grows.
struct Anchor {
  double move_x = 0;
  double grow_x = 0;
  double move_y = 0;
  double grow_y = 0;
};

// A control of a form, its designed place in the form's client area and
// how it follows the area's size.
struct ControlPlace {
  WORD id;
  Box designed;
  Anchor anchor{};
};

// The layout of a resizable form: its controls at their designed places
// times the scale of its DPI, following the client area's size; the size
// the person gave it kept for the next opening and across DPIs (in
// designed units), and never less than the least size.
class FormLayout {
 public:
  FormLayout(const ControlPlace* places, std::size_t count, Size designed, Size least)
      : places_(places), count_(count), designed_(designed), least_(least),
        width_(designed.width), height_(designed.height) {}

  // The controls in the font of dpi's look, the window of the size kept
  // at that scale (top left corner kept). The new look; the caller
  // deletes the font before, once the controls have the new one.
  FormLook Follow(HWND form, unsigned dpi);
  // WM_SIZE: the controls laid out anew, the size kept.
  void OnSize(HWND form);
  // WM_GETMINMAXINFO: the least outer size.
  void OnMinMax(HWND form, MINMAXINFO& limits) const;
  // The outer size that holds the kept client area at the current scale.
  Size OuterSize(HWND form) const;

 private:
  Size OuterOf(HWND form, double width, double height) const;

  const ControlPlace* places_;
  std::size_t count_;
  Size designed_;
  Size least_;
  // The client area the person gave it, in designed units.
  double width_;
  double height_;
  unsigned dpi_ = 96;
  double scale_ = 1.0;
  bool following_ = false;  // the size is the layout's own, not the person's
};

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
// The main window a knowledge window opens beside: its frame, and the
// input line and the button that stay in view.
struct ChatWindowParts {
  HWND window = nullptr;
  HWND input_line = nullptr;
  HWND say_button = nullptr;
};
// Moves a knowledge window, at its size, beside the main window where the
// screen has room, else offset over the chat clear of its input line.
void PlaceBeside(HWND form, const ChatWindowParts& chat);

// The box of a window on the screen.
Box ScreenBox(HWND window);
// The work area of the monitor a window is on: the screen less the task bar.
Box WorkAreaOf(HWND window);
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
// by focus, the size kept by layout, the mnemonics' focus moves, the job timer, the close box and
// the window's end. Nothing for other messages.
std::optional<LRESULT> AnswerFormMessage(FormEvents& form, FormFocus& focus, FormLayout& layout,
                                         HWND& window, UINT message, WPARAM wparam,
                                         LPARAM lparam);

// WM_NEXTDLGCTL, which IsDialogMessage sends for a label's mnemonic and
// which only dialogs handle by themselves: the focus to the control it
// names, or to the next (previous) one Tab reaches.
void MoveFocusAsDialogs(HWND window, WPARAM wparam, LPARAM lparam);

}  // namespace besedka
