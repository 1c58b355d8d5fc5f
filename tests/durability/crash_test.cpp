// besedka-term killed with SIGKILL at random moments of its learning turns:
// after every kill each phrase base file is whole and holds everything that
// a completed turn wrote, and the next turn leaves no temporary file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "durability_base.h"
#include "temp_folder.h"

namespace besedka::durability {
namespace {

using namespace std::chrono_literals;

const fs::path kTerm = fs::path(BESEDKA_BINARY_DIR) / "src/app/besedka-term";

constexpr int kKills = 400;
// More than any child gets through before its kill, so that every kill falls
// inside the turns, whatever the speed of the disk.
constexpr int kPhrasesPerChild = 100;
// The kill comes this long after the phrases, log-uniform between 1 us and
// 60 ms: the whole of a turn, its opening reads as often as its syncs.
constexpr double kLongestDelayMicroseconds = 60000;

unsigned Seed() {
  const char* given = std::getenv("BESEDKA_CRASH_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                          : 20241213u;
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) text += problems[i] + "\n";
  return text;
}

TEST(CrashTest, KilledAtAnyMomentLosesNothing) {
  ASSERT_TRUE(fs::exists(kTerm)) << "build besedka-term first: " << kTerm;
  testing::TempFolder folder;
  WriteSmallBase(folder.path());

  const unsigned seed = Seed();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> log_delay(0, std::log(kLongestDelayMicroseconds));

  std::vector<std::string> problems;
  BaseState before = LoadBase(folder.path(), &problems);
  ASSERT_TRUE(problems.empty()) << Joined(problems);

  std::vector<Turn> completed;
  int kills = 0;
  int learning_turns = 0;
  int cut_after_a_save = 0;   // the turn in progress had saved a file
  int left_a_temporary = 0;   // the kill fell between a create and its rename
  const auto started = std::chrono::steady_clock::now();

  for (int round = 0; round < kKills && problems.empty(); ++round) {
    ChildProcess child(kTerm, folder.path());
    // The first turn runs alone. With no previous reply it writes nothing,
    // but it takes the base lock, which clears what the last kill left.
    ASSERT_TRUE(child.Write(TestPhrase("старт", round, 1) + "\n"));
    ASSERT_TRUE(child.WaitForLines(4, 20s))
        << "round " << round << ": out " << child.out() << " err " << child.err();
    const std::vector<std::string> left = Temporaries(folder.path());
    EXPECT_TRUE(left.empty()) << "round " << round << ": after a turn " << left.size()
                              << " temporary files remain, " << left.front();

    std::vector<std::string> fed;
    std::string input;
    for (int i = 1; i <= kPhrasesPerChild; ++i) {
      fed.push_back(TestPhrase("проба", round, i));
      input += fed.back() + "\n";
    }
    ASSERT_TRUE(child.Write(input));
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<long>(std::exp(log_delay(random)))));
    child.Kill();
    ++kills;
    EXPECT_EQ(child.err(), "") << "round " << round;

    std::string parse_problem;
    const std::vector<Turn> turns = ParseTurns(child.out(), &parse_problem);
    ASSERT_EQ(parse_problem, "") << "round " << round;
    completed.insert(completed.end(), turns.begin(), turns.end());
    const std::size_t done = turns.size() - 1;  // learning turns completed
    learning_turns += static_cast<int>(done);

    BaseState after = LoadBase(folder.path(), &problems);
    CheckNothingLost(before, after, &problems);
    CheckTurns(after, completed, &problems);
    if (!problems.empty()) {
      problems.insert(problems.begin(), "after kill " + std::to_string(kills) + " (seed " +
                                            std::to_string(seed) + "):");
    }
    if (done < fed.size() && Anywhere(after, ShownPhrase(fed[done]))) ++cut_after_a_save;
    if (!Temporaries(folder.path()).empty()) ++left_a_temporary;
    before = std::move(after);
  }

  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "seed " << seed << ": " << kills << " kills in " << seconds << " s, "
            << learning_turns << " learning turns completed before them, "
            << cut_after_a_save << " kills after a save of the turn in progress, "
            << left_a_temporary << " left a temporary file\n";
  ::testing::Test::RecordProperty("kills", kills);
  ::testing::Test::RecordProperty("learning_turns", learning_turns);
  ::testing::Test::RecordProperty("cut_after_a_save", cut_after_a_save);
  ::testing::Test::RecordProperty("left_a_temporary", left_a_temporary);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  EXPECT_EQ(kills, kKills);
}

}  // namespace
}  // namespace besedka::durability
