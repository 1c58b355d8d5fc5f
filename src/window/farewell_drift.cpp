// One step of the farewell drift.
#include "window/farewell_drift.h"

#include <algorithm>

namespace besedka {
namespace {

constexpr int kUp = 2;
constexpr int kLeft = 3;
constexpr int kNarrower = 10;
constexpr int kLower = 8;

}  // namespace

Box NextFarewellFrame(const Box& frame, const Size& smallest) {
  return Box{
      .left = frame.left - kLeft,
      .top = frame.top - kUp,
      .width = std::max(frame.width - kNarrower, smallest.width),
      .height = std::max(frame.height - kLower, smallest.height),
  };
}

}  // namespace besedka
