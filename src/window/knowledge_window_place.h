// Where a knowledge window opens, for every toolkit: beside the main window
// where the screen has room, so that the chat stays in view and in reach.
#pragma once

#include "window/geometry.h"

namespace besedka {

// The frame of a knowledge window whose outer size is size, opened from the
// main window whose frame is main_frame and whose input line and button
// stand in input_strip, all in the desktop's pixels on the screen whose
// work area is work_area.
//
// Tried in turn, the first that fits the work area whole: right of the main
// window, left of it, below it, above it; beside it the top edges meet,
// below or above the left edges, moved along that edge into the work area
// where it would leave it. Where none fits, the window stands offset over
// the chat, on the side of the input strip (above it or below) where the
// work area has more room, and no taller or wider than that room: never
// over the input line, so that the person can go on chatting.
Box KnowledgeWindowFrame(const Box& main_frame, const Box& input_strip, Size size,
                         const Box& work_area);

}  // namespace besedka
