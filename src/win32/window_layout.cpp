// The Windows window's scale.
#include "win32/window_layout.h"

namespace besedka {
namespace {

constexpr double kDesignedDpi = 96.0;

}  // namespace

double WindowScale(unsigned dpi, double message_font_points) {
  const double monitor = dpi == 0 ? 1.0 : dpi / kDesignedDpi;
  return monitor * FontScale(message_font_points);
}

}  // namespace besedka
