// Where the window's frames and controls go: their designed places at the
// designed font, scaled with a larger desktop font, and grown further where
// a control's own text needs more room.
#pragma once

#include <QRect>
#include <QSize>

namespace besedka {

// The designed outer size, title bar, menu bar and borders included.
inline constexpr QSize kDesignedOuterSize(569, 407);

// The designed font's height in pixels: 8 points at 96 dots per inch.
inline constexpr int kDesignedFontPixels = 11;

// The places of the frames in the window's client area, and of the controls
// in their frames. They never move when the window is resized.
struct WindowLayout {
  QRect chat_frame;
  QRect chat_view;
  QRect input_frame;
  QRect input_line;
  QRect say_button;

  // The part of the client area, from its top left corner, that the
  // controls take. The frames' own borders may reach past it, to tuck under
  // the status bar as in the designed window.
  QSize ControlsExtent() const;
};

// How many times larger than designed the window is drawn for a desktop
// font of desktop_points points. The usual defaults of the desktops (9 to 11
// points) keep the designed look, scale 1; a larger font is a person's wish
// to read larger, and the window grows in proportion with it.
double FontScale(double desktop_points);

// The layout at scale (at least 1). The input line is made at least
// least_input_height high and the button at least least_button large, for
// fonts whose text would not fit the scaled places; the frames grow with
// them. At scale 1, with controls that fit, it is the designed layout.
WindowLayout LayOutWindow(double scale, int least_input_height, QSize least_button);

}  // namespace besedka
