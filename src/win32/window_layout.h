// Where the Windows window's frames and controls go: the designed places at
// 96 dots per inch, scaled with the monitor's DPI and with a larger desktop
// font, and the status bar's panels as wide as their texts.
#pragma once

#include <string_view>

namespace besedka {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The designed outer size, title bar, menu bar and borders included, and the
// designed height of the window's font, both at 96 dots per inch.
inline constexpr int kDesignedOuterWidth = 569;
inline constexpr int kDesignedOuterHeight = 407;
inline constexpr int kDesignedFontPixels = 11;

// The status bar's designed height and its panels' designed widths, each the
// least: a larger status font or a longer text takes more.
inline constexpr int kLeastStatusBarHeight = 19;
inline constexpr int kLoadingPanelLeastWidth = 150;
inline constexpr int kCountPanelLeastWidth = 50;

// How many times larger than designed the window is drawn: dpi / 96 for the
// monitor, times the growth of a desktop font above the usual defaults (9 to
// 11 points, which keep the designed look): a larger font is a person's wish
// to read larger. message_font_points is the desktop's message font in
// points.
double WindowScale(unsigned dpi, double message_font_points);

// The places of the frames and the controls in the window's client area;
// resizing the window never moves them.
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

// The designed places at scale (at least 1), rounded to whole pixels.
WindowLayout LayOutWindow(double scale);

// A status panel's width: its least width at scale, or its text's width
// and the panel's padding where that is more.
int StatusPanelWidth(int least_width, double scale, int text_width, int padding);

}  // namespace besedka
