// The Fenwick tree of a list's holes.
#include "engine/line_holes.h"

namespace besedka {
namespace {

std::size_t LowBit(std::size_t i) { return i & (~i + 1); }

}  // namespace

void LineHoles::Clear() {
  holes_ = 0;
  marks_.clear();
  tree_.clear();
}

std::size_t LineHoles::HolesBefore(std::size_t places) const {
  std::size_t sum = 0;
  for (std::size_t i = places; i > 0; i -= LowBit(i)) sum += tree_[i];
  return sum;
}

void LineHoles::Appended(std::size_t places) {
  if (holes_ == 0) return;
  marks_.push_back(0);
  // The new node covers the places (places - LowBit(places), places]; the
  // last of them is no hole.
  const std::size_t node = places;
  tree_.push_back(static_cast<std::uint32_t>(HolesBefore(node - 1) -
                                             HolesBefore(node - LowBit(node))));
}

void LineHoles::Punch(std::size_t place, std::size_t places) {
  if (holes_ == 0) {
    marks_.assign(places, 0);
    tree_.assign(places + 1, 0);
  }
  marks_[place] = 1;
  ++holes_;
  for (std::size_t i = place + 1; i < tree_.size(); i += LowBit(i)) ++tree_[i];
}

std::size_t LineHoles::PlaceOf(std::size_t line) const {
  if (holes_ == 0) return line;
  // The place where line + 1 lines that are no holes have been passed.
  std::size_t step = 1;
  while (step * 2 < tree_.size()) step *= 2;
  std::size_t place = 0;        // places passed
  std::size_t left = line + 1;  // lines still to pass
  for (; step > 0; step /= 2) {
    const std::size_t next = place + step;
    if (next < tree_.size() && step - tree_[next] < left) {
      place = next;
      left -= step - tree_[next];
    }
  }
  return place;
}

std::size_t LineHoles::LineAt(std::size_t place) const {
  return holes_ == 0 ? place : place - HolesBefore(place);
}

}  // namespace besedka
