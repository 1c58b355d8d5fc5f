// The holes in a list of lines that leaves a removed line's place empty, so
// that a removal in the middle moves none of the lines after it: which
// places are holes, and how a line's number among the lines that are left
// maps to its place and back, each in logarithmic time (a Fenwick tree of
// the holes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace besedka {

class LineHoles {
 public:
  // No holes, in a list of any length.
  void Clear();
  std::size_t Count() const { return holes_; }

  // A place was added at the end; the list now has `places` places.
  void Appended(std::size_t places);
  // Makes a hole of `place` (not one already) in a list of `places` places.
  void Punch(std::size_t place, std::size_t places);

  bool IsHole(std::size_t place) const { return holes_ > 0 && marks_[place] != 0; }
  // The place of line `line` (counted among the lines that are left).
  std::size_t PlaceOf(std::size_t line) const;
  // The number of the line at `place`, which is no hole: the lines before it.
  std::size_t LineAt(std::size_t place) const;
  // One mark per place, non-zero for a hole; meaningful while Count() > 0.
  const std::vector<std::uint8_t>& Marks() const { return marks_; }

 private:
  // Holes among the first `places` places.
  std::size_t HolesBefore(std::size_t places) const;

  std::size_t holes_ = 0;
  std::vector<std::uint8_t> marks_;
  std::vector<std::uint32_t> tree_;  // 1-based: tree_[0] unused
};

}  // namespace besedka
