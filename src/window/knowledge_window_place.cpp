// A knowledge window's first frame beside the main window.
#include "window/knowledge_window_place.h"

#include <algorithm>
#include <array>

namespace besedka {
namespace {

// How far the window stands from the main window's left and top edges
// where it has to cover the chat.
constexpr int kOffset = 32;

// start, moved so that length from it stays within [low, high) where it can,
// else at low.
int MovedInto(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

bool Within(const Box& box, const Box& area) {
  return box.left >= area.left && box.top >= area.top && box.Right() <= area.Right() &&
         box.Bottom() <= area.Bottom();
}

}  // namespace

Box KnowledgeWindowFrame(const Box& main_frame, const Box& input_strip, Size size,
                         const Box& work_area) {
  const int width = std::min(size.width, work_area.width);
  const int along_top = MovedInto(main_frame.top, size.height, work_area.top, work_area.Bottom());
  const int along_left = MovedInto(main_frame.left, width, work_area.left, work_area.Right());
  const std::array<Box, 4> beside{{
      {main_frame.Right(), along_top, size.width, size.height},
      {main_frame.left - size.width, along_top, size.width, size.height},
      {along_left, main_frame.Bottom(), size.width, size.height},
      {along_left, main_frame.top - size.height, size.width, size.height},
  }};
  for (const Box& frame : beside) {
    if (Within(frame, work_area)) return frame;
  }

  const int left = MovedInto(main_frame.left + kOffset, width, work_area.left, work_area.Right());
  const int room_above = input_strip.top - work_area.top;
  const int room_below = work_area.Bottom() - input_strip.Bottom();
  if (room_above >= room_below) {
    const int height = std::max(1, std::min(size.height, room_above));
    const int top = std::max(work_area.top,
                             std::min(main_frame.top + kOffset, input_strip.top - height));
    return Box{left, top, width, height};
  }
  const int height = std::max(1, std::min(size.height, room_below));
  return Box{left, input_strip.Bottom(), width, height};
}

}  // namespace besedka
