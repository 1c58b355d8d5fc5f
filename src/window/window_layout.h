// Where the window's frames and controls go, for every toolkit: the designed
// places at the designed font, scaled with a larger desktop font (and, on
// Windows, the monitor's DPI), and grown where a control's own text needs
// more room; and the status bar's least sizes.
#pragma once

#include "window/geometry.h"

namespace besedka {

// The designed outer size, title bar, menu bar and borders included, and the
// designed height of the window's font (8 points at 96 dots per inch).
inline constexpr int kDesignedOuterWidth = 569;
inline constexpr int kDesignedOuterHeight = 407;
inline constexpr int kDesignedFontPixels = 11;

// The status bar's designed height and its panels' designed widths, each the
// least: a larger status font or a longer text takes more. The last panel
// reaches to the bar's right end.
inline constexpr int kLeastStatusBarHeight = 19;
inline constexpr int kLoadingPanelLeastWidth = 150;
inline constexpr int kCountPanelLeastWidth = 50;

// How many times larger than designed the window is drawn for a desktop
// font of desktop_points points. The usual defaults of the desktops (9 to 11
// points) keep the designed look, scale 1; a larger font is a person's wish
// to read larger, and the window grows in proportion with it.
double FontScale(double desktop_points);

// The same on a desktop that gives the window its monitor's pixels (as
// Windows does to a program aware of each monitor's DPI): dpi / 96 times
// FontScale of the desktop's font; a dpi of 0 counts as 96.
double WindowScale(unsigned dpi, double desktop_points);

// The places of the frames and the controls, all in the window's client
// area. Resizing the window never moves them.
struct WindowLayout {
  Box chat_frame;
  Box chat_view;
  Box input_frame;
  Box input_line;
  Box say_button;

  // The width and height, from the client area's top left corner, that the
  // controls take. The frames' own borders may reach further, to tuck under
  // the status bar as in the designed window.
  int ControlsWidth() const;
  int ControlsHeight() const;
};

// The layout at scale (at least 1), rounded to whole pixels. The input line
// is made at least least_input_height high and the button at least
// least_button_width wide and least_button_height high, for fonts whose text
// would not fit the scaled places; the frames grow with them. At scale 1,
// with controls that fit, it is the designed layout.
WindowLayout LayOutWindow(double scale, int least_input_height = 0, int least_button_width = 0,
                          int least_button_height = 0);

// A control's box relative to the frame it stands in.
Box InFrame(const Box& control, const Box& frame);

// A status panel's width: its least width at scale, or its text's width and
// the panel's padding where that is more.
int StatusPanelWidth(int least_width, double scale, int text_width, int padding);

}  // namespace besedka
