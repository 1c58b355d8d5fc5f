// Relative luminance, contrast ratio and the chat view's background.
#include "window/chat_colours.h"

#include <algorithm>
#include <cmath>

namespace besedka {
namespace {

// One channel from its 8-bit sRGB code to linear light.
double Linear(std::uint8_t code) {
  const double value = code / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb ColourOf(Speaker speaker) {
  return speaker == Speaker::kProgram ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
}

double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) +
         0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb first, Rgb second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb ChatBackground(Rgb button_face) {
  for (Speaker line : {Speaker::kUser, Speaker::kProgram}) {
    if (ContrastRatio(ColourOf(line), button_face) < kLeastChatContrast) return kLightButtonFace;
  }
  return button_face;
}

}  // namespace besedka
