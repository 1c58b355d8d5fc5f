#include "irc/flood_pacer.h"

#include <gtest/gtest.h>

namespace besedka::irc {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(FloodPacerTest, ABurstOfFourThenOneLineEveryTwoSecondsInOrder) {
  FloodPacer pacer;
  const FloodPacer::TimePoint start{};
  for (int i = 0; i < 7; ++i) pacer.Push("line " + std::to_string(i));

  EXPECT_EQ(pacer.TakeDue(start),
            (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3"}));
  EXPECT_EQ(pacer.NextDue(), start + seconds(2));
  EXPECT_TRUE(pacer.TakeDue(start + milliseconds(1999)).empty());
  EXPECT_EQ(pacer.TakeDue(start + seconds(2)), std::vector<std::string>{"line 4"});
  EXPECT_EQ(pacer.TakeDue(start + seconds(3)), std::vector<std::string>{});
  EXPECT_EQ(pacer.TakeDue(start + seconds(4)), std::vector<std::string>{"line 5"});
  EXPECT_EQ(pacer.Waiting(), 1u);
  EXPECT_EQ(pacer.WaitingBytes(), 6u);
  // A late look sends only what the pace allows, not a new burst at once.
  EXPECT_EQ(pacer.TakeDue(start + seconds(5)), std::vector<std::string>{});
  EXPECT_EQ(pacer.TakeDue(start + seconds(6)), std::vector<std::string>{"line 6"});
  EXPECT_FALSE(pacer.NextDue());
}

TEST(FloodPacerTest, AQuietSpellGivesTheBurstBackAndANewConnectionToo) {
  FloodPacer pacer;
  const FloodPacer::TimePoint start{};
  for (int i = 0; i < 4; ++i) pacer.Push("a");
  EXPECT_EQ(pacer.TakeDue(start).size(), 4u);
  // Eight seconds of quiet refill the four lines of the burst.
  for (int i = 0; i < 6; ++i) pacer.Push("b");
  EXPECT_EQ(pacer.TakeDue(start + seconds(8)).size(), 4u);
  EXPECT_EQ(pacer.TakeDue(start + seconds(8)).size(), 0u);
  pacer.Restart();
  EXPECT_EQ(pacer.TakeDue(start + seconds(8)).size(), 2u);
}

}  // namespace
}  // namespace besedka::irc
