// The farewell drift: the window moves up and to the left and shrinks a
// little on every step, and the 80th step runs "Выход".
#pragma once

#include "window/window_view.h"

namespace besedka {

// The step that runs "Выход".
inline constexpr int kFarewellSteps = 80;

// Where one step takes the frame: 2 pixels up, 3 to the left, 10 narrower
// and 8 lower, each from the frame as it stands, so that a window moved or
// resized by hand goes on from there. The size never goes below smallest.
Box NextFarewellFrame(const Box& frame, const Size& smallest);

}  // namespace besedka
