// The Windows window's scale: the monitor's DPI times the growth with a
// larger desktop font, for the layout every window shares.
#pragma once

#include "window/window_layout.h"

namespace besedka {

// How many times larger than designed the window is drawn: dpi / 96 for the
// monitor, times FontScale of the desktop's message font in points.
double WindowScale(unsigned dpi, double message_font_points);

}  // namespace besedka
