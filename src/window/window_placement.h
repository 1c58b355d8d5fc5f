// Where the window opens and how large it grows, for every toolkit: the
// designed outer size at the window's scale, never less than what the window
// holds, inside the screen's available area with the title bar within reach.
#pragma once

#include <optional>

#include "window/geometry.h"

namespace besedka {

// The sizing policy of one window. Sizes and places are of the outer frame,
// title bar, menu bar and borders included, in the desktop's pixels, as the
// toolkit reports them.
class WindowPlacement {
 public:
  // The frame to show the window in: the designed outer size times scale,
  // or held where that is larger, but no larger than the available area of
  // the screen, and centred in it; its top left corner, and so the title bar,
  // never outside it. The designed layout stays inside the frame as it is,
  // so a window smaller than it holds cuts its content at the right and the
  // bottom. A toolkit that learns the frame's borders only after the first
  // show may ask again.
  Box FirstFrame(double scale, Size held, const Box& available);

  // The size the frame must grow to, so that it holds held: nothing before
  // the first frame was given, once the farewell moves the window, or while
  // current holds it already. Never smaller than current either way, and
  // never grown past the available area.
  std::optional<Size> GrownSize(Size current, Size held, const Box& available) const;

  // The farewell has begun to move and shrink the window: from here on it
  // alone places the window, and no growth or refit may undo a step.
  void FarewellMoves() { moved_by_farewell_ = true; }
  bool MovedByFarewell() const { return moved_by_farewell_; }

 private:
  bool placed_ = false;
  bool moved_by_farewell_ = false;
};

}  // namespace besedka
