// besedka-term killed at random moments of its learning turns (SIGKILL, on
// Windows TerminateProcess), its appends to the journal among them, and of
// the fold of the journal that the kill before left, which the next program
// does as it opens the base:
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

namespace besedka::durability {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

const fs::path kTerm = BESEDKA_TERM_PROGRAM;

constexpr int kKills = 400;
// More than a child gets through before its kill, even in memory on a fast
// machine, so that every kill falls inside the turns.
constexpr int kPhrasesPerChild = 400;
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

// One phrase base the kills work on, and what has happened to it.
struct Site {
  Site(const fs::path& parent, const char* where, const char* name)
      : where(where), name(name), folder(parent) {}

  const char* where;  // for messages: "on the disk"
  const char* name;   // for the test's recorded properties: "disk"
  ScratchFolder folder;
  BaseState before;
  std::vector<Turn> completed;
  int kills = 0;
  int learning_turns = 0;    // completed before a kill
  int cut_after_a_save = 0;  // the kill fell after a save of the turn in progress
  int left_a_temporary = 0;  // the kill fell between a create and its rename
  int fold_kills = 0;        // kills while a program opened a base with a journal
  int cut_in_a_fold = 0;     // and the kill left the fold half done
};

// The bytes of the files a fold rewrites.
std::vector<std::string> FoldedFiles(const fs::path& dir) {
  return {ReadBytes(dir / "Base/Words.Dat"), ReadBytes(dir / "Base/W1.Dat"),
          ReadBytes(dir / "Base/W2.Dat")};
}

TEST(CrashTest, KilledAtAnyMomentLosesNothing) {
  ASSERT_TRUE(fs::exists(kTerm)) << "build besedka-term first: " << kTerm;
  // The rounds alternate between a base on the disk, where a turn spends
  // most of its time waiting for its syncs and few turns complete before a
  // kill, and one in memory, where many do and the kills fall anywhere in
  // the work of a turn.
  Site sites[] = {Site(fs::temp_directory_path(), "on the disk", "disk"),
                  Site(MemoryBackedFolder(), "in memory", "memory")};
  std::vector<std::string> problems;
  for (Site& site : sites) {
    DurabilityBase().WriteInto(site.folder.path());
    site.before = LoadBase(site.folder.path(), &problems);
  }
  ASSERT_TRUE(problems.empty()) << Joined(problems);

  const unsigned seed = Seed();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> log_delay(0, std::log(kLongestDelayMicroseconds));
  const auto started = std::chrono::steady_clock::now();

  for (int round = 0; round < kKills && problems.empty(); ++round) {
    Site& site = sites[round % 2];
    const fs::path& dir = site.folder.path();
    const fs::path journal = dir / "Base" / ".besedka.journal";
    if (round % 3 == 2 && fs::exists(journal)) {
      // Killed while it folds the journal at opening, before its first turn.
      const std::vector<std::string> files_before = FoldedFiles(dir);
      ChildProcess child(kTerm, dir);
      std::this_thread::sleep_for(std::chrono::microseconds(
          static_cast<long>(std::exp(log_delay(random)) / 2)));
      child.Kill();
      ++site.kills;
      ++site.fold_kills;
      if (fs::exists(journal) && FoldedFiles(dir) != files_before) ++site.cut_in_a_fold;
      BaseState after = LoadBase(dir, &problems);
      CheckNothingLost(site.before, after, &problems);
      CheckTurns(after, site.completed, &problems);
      if (!problems.empty()) {
        problems.insert(problems.begin(), "round " + std::to_string(round) + ", " +
                                              site.where + ", killed in a fold (seed " +
                                              std::to_string(seed) + "):");
      }
      site.before = std::move(after);
      continue;
    }
    ChildProcess child(kTerm, dir);
    // The first turn runs alone. With no previous reply it writes nothing,
    // but it takes the base lock, which clears what the last kill left.
    ASSERT_TRUE(child.Write(TestPhrase("старт", round, 1) + "\n"));
    ASSERT_TRUE(child.WaitForLines(4, 20s))
        << "round " << round << ": out " << child.out() << " err " << child.err();
    const std::vector<std::string> left = Temporaries(dir);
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
    ++site.kills;
    EXPECT_EQ(child.err(), "") << "round " << round;

    std::string parse_problem;
    const std::vector<Turn> turns = ParseTurns(child.out(), &parse_problem);
    ASSERT_EQ(parse_problem, "") << "round " << round;
    site.completed.insert(site.completed.end(), turns.begin(), turns.end());
    const std::size_t done = turns.size() - 1;  // learning turns completed
    site.learning_turns += static_cast<int>(done);

    BaseState after = LoadBase(dir, &problems);
    CheckNothingLost(site.before, after, &problems);
    CheckTurns(after, site.completed, &problems);
    if (!problems.empty()) {
      problems.insert(problems.begin(), "round " + std::to_string(round) + ", " +
                                            site.where + " (seed " + std::to_string(seed) +
                                            "):");
    }
    if (done < fed.size() && Anywhere(after, ShownPhrase(fed[done]))) ++site.cut_after_a_save;
    if (!Temporaries(dir).empty()) ++site.left_a_temporary;
    site.before = std::move(after);
  }

  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "seed " << seed << ", " << seconds << " s\n";
  int kills = 0;
  for (const Site& site : sites) {
    kills += site.kills;
    std::cout << site.where << ": " << site.kills << " kills, " << site.learning_turns
              << " learning turns completed before them, " << site.cut_after_a_save
              << " kills after a save of the turn in progress, " << site.left_a_temporary
              << " left a temporary file, " << site.fold_kills << " kills while the journal "
              << "was folded at opening, " << site.cut_in_a_fold << " of them in the middle\n";
    const std::string prefix = std::string(site.name) + "_";
    ::testing::Test::RecordProperty(prefix + "kills", site.kills);
    ::testing::Test::RecordProperty(prefix + "learning_turns", site.learning_turns);
    ::testing::Test::RecordProperty(prefix + "cut_after_a_save", site.cut_after_a_save);
    ::testing::Test::RecordProperty(prefix + "left_a_temporary", site.left_a_temporary);
    ::testing::Test::RecordProperty(prefix + "fold_kills", site.fold_kills);
    ::testing::Test::RecordProperty(prefix + "cut_in_a_fold", site.cut_in_a_fold);
  }
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  EXPECT_EQ(kills, kKills);
}

}  // namespace
}  // namespace besedka::durability
