// Rectangles and sizes in pixels: the window's frame, its layout, a
// screen's area.
#pragma once

namespace besedka {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle: its left and top edges, its width and height.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  Size Extent() const { return Size{width, height}; }
  friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace besedka
