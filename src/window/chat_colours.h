// The chat view's colours: the user's black and the replies' red, and a
// background on which both can be read whatever the desktop's theme.
#pragma once

#include <cstdint>

#include "engine/chat_view.h"

namespace besedka {

// An sRGB colour, 8 bits a channel.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a chat line is drawn in: black for the user's lines, pure red
// (255, 0, 0) for the program's.
Rgb ColourOf(Speaker speaker);

// The relative luminance of a colour as the Web Content Accessibility
// Guidelines define it: 0 for black, 1 for white.
double RelativeLuminance(Rgb colour);

// The contrast ratio of two colours as the same guidelines define it, from
// 1 (the same luminance) to 21 (black and white); the order of the
// arguments does not matter.
double ContrastRatio(Rgb first, Rgb second);

// The contrast each line colour must reach against the chat view's
// background: the guidelines' least for parts of a user interface. Pure red
// reaches at most 4 to 1, even on white, so no stricter figure can hold.
inline constexpr double kLeastChatContrast = 3.0;

// The light button face that stands in for a desktop's own when the lines
// would not read on that: the usual one of light desktops, on which red
// reaches 3.5 to 1 and black 18.
inline constexpr Rgb kLightButtonFace{240, 240, 240};

// The chat view's background for a desktop whose button face is
// button_face: that colour itself when both line colours reach
// kLeastChatContrast on it, kLightButtonFace otherwise (dark themes, and
// high-contrast themes with a dark background).
Rgb ChatBackground(Rgb button_face);

}  // namespace besedka
