// The desktop's fonts and colours, as Windows gives them.
#include "win32/desktop_look.h"

#include <cmath>

#include "window/window_layout.h"

namespace besedka {
namespace {

// Close to the classic dialog font the design was drawn in, and on every
// Windows with Cyrillic.
constexpr wchar_t kFontFace[] = L"Microsoft Sans Serif";

}  // namespace

NONCLIENTMETRICSW DesktopMetrics(unsigned dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics;
}

double MessageFontPoints(const NONCLIENTMETRICSW& metrics, unsigned dpi) {
  return std::abs(metrics.lfMessageFont.lfHeight) * 72.0 / static_cast<double>(dpi);
}

HFONT MakeWindowFont(double scale) {
  return CreateFontW(-static_cast<int>(std::lround(kDesignedFontPixels * scale)), 0, 0, 0,
                     FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace);
}

bool HighContrast() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF ToColorRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

Rgb ToRgb(COLORREF colour) { return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

}  // namespace besedka
