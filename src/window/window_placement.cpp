// The window's first frame and its growth.
#include "window/window_placement.h"

#include <algorithm>
#include <cmath>

#include "window/window_layout.h"

namespace besedka {
namespace {

int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace

Box WindowPlacement::FirstFrame(double scale, Size held, const Box& available) {
  placed_ = true;
  scale = std::max(1.0, scale);
  const int width = std::min(std::max(Scaled(kDesignedOuterWidth, scale), held.width),
                             std::max(available.width, 1));
  const int height = std::min(std::max(Scaled(kDesignedOuterHeight, scale), held.height),
                              std::max(available.height, 1));
  return Box{available.left + (available.width - width) / 2,
             available.top + (available.height - height) / 2, width, height};
}

std::optional<Size> WindowPlacement::GrownSize(Size current, Size held,
                                               const Box& available) const {
  if (!placed_ || moved_by_farewell_) return std::nullopt;
  const auto grown = [](int now, int needed, int room) {
    return now >= needed ? now : std::max(now, std::min(needed, room));
  };
  const Size size{grown(current.width, held.width, available.width),
                  grown(current.height, held.height, available.height)};
  if (size == current) return std::nullopt;
  return size;
}

}  // namespace besedka
