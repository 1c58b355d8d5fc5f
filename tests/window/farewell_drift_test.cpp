// The farewell drift: a step up and to the left, narrower and lower, never
// below the smallest frame the platform allows.
#include "window/farewell_drift.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(FarewellDriftTest, EachStepMovesAndShrinksDownToTheSmallest) {
  const struct {
    Box frame;
    Size smallest;
    Box next;
  } cases[] = {
      {{300, 200, 569, 407}, {120, 30}, {297, 198, 559, 399}},
      {{0, 0, 125, 35}, {120, 30}, {-3, -2, 120, 30}},
      {{-10, -5, 120, 30}, {120, 30}, {-13, -7, 120, 30}},
      {{5, 5, 300, 31}, {120, 30}, {2, 3, 290, 30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextFarewellFrame(c.frame, c.smallest), c.next);
  }
}

}  // namespace
}  // namespace besedka
