// The holes of a list of lines against a plain list of marks: the place of
// every line and the line at every place, through punches and appends.
#include "engine/line_holes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace besedka {
namespace {

TEST(LineHolesTest, PlacesAndLinesAgreeWithAPlainListOfMarks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    LineHoles holes;
    std::vector<bool> hole(1 + random() % 40, false);
    for (int step = 0; step < 3000; ++step) {
      std::vector<std::size_t> lines;  // the places that are no holes
      for (std::size_t place = 0; place < hole.size(); ++place) {
        if (!hole[place]) lines.push_back(place);
      }
      ASSERT_EQ(holes.Count(), hole.size() - lines.size());
      for (std::size_t line = 0; line < lines.size(); ++line) {
        ASSERT_EQ(holes.PlaceOf(line), lines[line]) << "seed " << seed << ", step " << step;
        ASSERT_EQ(holes.LineAt(lines[line]), line) << "seed " << seed << ", step " << step;
      }
      for (std::size_t place = 0; place < hole.size(); ++place) {
        ASSERT_EQ(holes.IsHole(place), static_cast<bool>(hole[place]));
      }
      if (random() % 3 != 0 && !lines.empty()) {
        const std::size_t place = lines[random() % lines.size()];
        holes.Punch(place, hole.size());
        hole[place] = true;
      } else {
        hole.push_back(false);
        holes.Appended(hole.size());
      }
      if (random() % 500 == 0) {
        // Closed, as the store closes them: the marks go with their places.
        std::vector<bool> kept;
        for (bool h : hole) {
          if (!h) kept.push_back(false);
        }
        hole = kept;
        holes.Clear();
      }
    }
  }
}

}  // namespace
}  // namespace besedka
