// The production random source: uniform draws in range, 0 for an empty range.
#include <gtest/gtest.h>

#include <set>

#include "engine/random_source.h"

namespace besedka {
namespace {

TEST(ClockRandomSourceTest, DrawsStayInRangeAndCoverIt) {
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  random->Reseed();
  std::set<int> seen;
  for (int i = 0; i < 600; ++i) {
    const int value = random->Draw(6);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 6);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(random->Draw(1), 0);
}

TEST(ClockRandomSourceTest, EmptyRangeGivesZero) {
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  EXPECT_EQ(random->Draw(0), 0);
  EXPECT_EQ(random->Draw(-3), 0);
}

TEST(ClockRandomSourceTest, ReseedingKeepsDrawing) {
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  std::set<int> thresholds;
  for (int i = 0; i < 200; ++i) {
    random->Reseed();
    thresholds.insert(random->Draw(90) + 1);
  }
  EXPECT_GT(thresholds.size(), 1u);
  EXPECT_GE(*thresholds.begin(), 1);
  EXPECT_LE(*thresholds.rbegin(), 90);
}

}  // namespace
}  // namespace besedka
