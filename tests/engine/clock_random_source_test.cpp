// The production random source: uniform draws in range, 0 for an empty range,
// and draws that follow the clock's reading at the last reseed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/random_source.h"

namespace besedka {
namespace {

// A clock that reads what the test sets.
struct SetClock {
  std::uint64_t now = 1'700'000'000'000'000'000u;
  NanosecondClock Reader() {
    return [this] { return now; };
  }
};

std::vector<int> Draws(RandomSource& random, int n, int count) {
  std::vector<int> draws;
  for (int i = 0; i < count; ++i) draws.push_back(random.Draw(n));
  return draws;
}

TEST(ClockRandomSourceTest, DrawsStayInRangeAndAreUniform) {
  SetClock clock;
  std::unique_ptr<RandomSource> random = MakeClockRandomSource(clock.Reader());
  // One draw per reseed, as the idle threshold draws, over consecutive
  // readings of the clock: the faces of a die come out evenly.
  constexpr int kDraws = 60000;
  std::array<int, 6> faces{};
  for (int i = 0; i < kDraws; ++i) {
    ++clock.now;
    random->Reseed();
    const int value = random->Draw(6);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 6);
    ++faces[static_cast<std::size_t>(value)];
  }
  double chi_square = 0;
  for (const int count : faces) {
    const double expected = kDraws / 6.0;
    chi_square += (count - expected) * (count - expected) / expected;
  }
  // 20.5 is the 0.1 % point of chi-square with 5 degrees of freedom.
  EXPECT_LT(chi_square, 20.5);
  EXPECT_EQ(random->Draw(1), 0);
}

TEST(ClockRandomSourceTest, EmptyRangeGivesZero) {
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  EXPECT_EQ(random->Draw(0), 0);
  EXPECT_EQ(random->Draw(-3), 0);
}

TEST(ClockRandomSourceTest, DrawsFollowTheClockAtTheLastReseed) {
  SetClock clock;
  std::unique_ptr<RandomSource> random = MakeClockRandomSource(clock.Reader());
  random->Reseed();
  const std::vector<int> first = Draws(*random, 90, 20);

  // The clock has not moved: the same draws again, as the idle threshold's
  // repeated reseeding within one step of the clock expects.
  random->Reseed();
  EXPECT_EQ(Draws(*random, 90, 20), first);

  // Once it has moved, others.
  ++clock.now;
  random->Reseed();
  EXPECT_NE(Draws(*random, 90, 20), first);

  // Without a reseed the generator goes on from where it stands.
  clock.now -= 1;
  random->Reseed();
  (void)random->Draw(90);
  EXPECT_NE(Draws(*random, 90, 20), first);
}

TEST(ClockRandomSourceTest, TheSystemClockMovesBetweenReseeds) {
  std::set<std::uint64_t> readings;
  for (int i = 0; i < 1000 && readings.size() < 2; ++i) readings.insert(SystemNanoseconds());
  EXPECT_EQ(readings.size(), 2u);
}

}  // namespace
}  // namespace besedka
