// What the Windows desktop says of the window's look: its fonts at a
// monitor's DPI, its colours and whether high contrast is on.
#pragma once

#include <windows.h>

#include "window/chat_colours.h"

namespace besedka {

// The desktop's fonts (message, status bar, ...) at dpi.
NONCLIENTMETRICSW DesktopMetrics(unsigned dpi);

// The desktop's message font in points at dpi: what the window scales with.
double MessageFontPoints(const NONCLIENTMETRICSW& metrics, unsigned dpi);

// The window's own font, its designed height times scale; the caller deletes
// it.
HFONT MakeWindowFont(double scale);

bool HighContrast();

COLORREF ToColorRef(Rgb colour);
Rgb ToRgb(COLORREF colour);

}  // namespace besedka
