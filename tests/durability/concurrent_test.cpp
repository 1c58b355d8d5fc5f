// Two programs on one phrase base: two besedka-term processes, each saying
// its own phrases as fast as it can, take turns under the base lock while a
// third folds the journal now and then, and afterwards every phrase and
// every reply a turn recorded is in the files.
//
// Without the lock the test fails: run it with BESEDKA_STRESS_WITHOUT_LOCK=1
// to drive two copies of lockless_term (besedka-term whose LockBase gives
// nothing) instead; turns then overwrite each other's saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "durability_base.h"

namespace besedka::durability {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

constexpr int kTurnsEach = 500;
// Runs of a third program that only opens and closes the base, which folds
// the journal in the middle of the two programs' turns.
constexpr int kFoldingRuns = 20;

fs::path Program() {
  if (std::getenv("BESEDKA_STRESS_WITHOUT_LOCK") != nullptr) return BESEDKA_LOCKLESS_PROGRAM;
  return BESEDKA_TERM_PROGRAM;
}

// How often the filing order switches from one program's phrases to the
// other's: how finely the two programs' turns were interleaved.
int Switches(const Lines& list) {
  const std::string first = Utf8ToCp1251("Первый");
  const std::string second = Utf8ToCp1251("Второй");
  int switches = 0;
  const std::string* last = nullptr;
  for (const std::string& line : list) {
    const std::string* which =
        line.starts_with(first) ? &first : line.starts_with(second) ? &second : nullptr;
    if (which == nullptr) continue;  // a line of the small base
    if (last != nullptr && which != last) ++switches;
    last = which;
  }
  return switches;
}

TEST(ConcurrentTest, TwoProgramsOnOneBaseLoseNothing) {
  const fs::path program = Program();
  ASSERT_TRUE(fs::exists(program)) << "build it first: " << program;
  // In memory where it can be: the test is about the lock, and a thousand
  // turns of synced writes on a slow disk take most of a minute.
  ScratchFolder folder(MemoryBackedFolder());
  DurabilityBase().WriteInto(folder.path());

  const char* words[] = {"первый", "второй"};
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (const char* word : words) {
    children.push_back(std::make_unique<ChildProcess>(program, folder.path()));
    std::string input;
    for (int i = 1; i <= kTurnsEach; ++i) input += TestPhrase(word, 1, i) + "\n";
    ASSERT_TRUE(children.back()->Write(input));
  }

  const auto started = std::chrono::steady_clock::now();
  // Meanwhile a third program opens and closes the base again and again:
  // each folds the journal of the two, at opening and at closing.
  int folding_runs = 0;
  for (; folding_runs < kFoldingRuns; ++folding_runs) {
    ChildProcess folding(program, folder.path());
    folding.CloseInput();
    EXPECT_EQ(folding.Wait(), 0) << folding.err();
  }
  const std::size_t lines = 2 + 2 * kTurnsEach;
  for (auto& child : children) {
    EXPECT_TRUE(child->WaitForLines(lines, 50s)) << child->err();
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::vector<Turn> completed;
  for (auto& child : children) {
    child->CloseInput();
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(child->err(), "");
    std::string problem;
    const std::vector<Turn> turns = ParseTurns(child->out(), &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(turns.size(), static_cast<std::size_t>(kTurnsEach));
    completed.insert(completed.end(), turns.begin(), turns.end());
  }

  // Each program's first phrase is exempt: with no previous reply it is
  // neither filed nor learned (CheckTurns checks that too). Every other
  // phrase must be filed, stand as a key and be recorded under the key of
  // the reply before it.
  std::vector<std::string> problems;
  const BaseState base = LoadBase(folder.path(), &problems);
  CheckTurns(base, completed, &problems);
  std::size_t base_lines = 0;  // in the small base's two lists
  for (const char* list : {"W1.Dat", "W2.Dat"}) {
    base_lines += DurabilityBase().files().at(list).size();
  }
  EXPECT_EQ(base.questions.size() + base.statements.size(),
            base_lines + 2 * (kTurnsEach - 1))
      << "a list holds more or fewer lines than the turns filed";
  EXPECT_TRUE(Temporaries(folder.path()).empty());

  const int switches = Switches(base.statements) + Switches(base.questions);
  std::cout << 2 * kTurnsEach << " turns by two programs in " << seconds << " s; "
            << problems.size() << " problems; the filing order switched programs "
            << switches << " times\n";
  ::testing::Test::RecordProperty("turns", 2 * kTurnsEach);
  ::testing::Test::RecordProperty("switches", switches);
  std::string listed;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) listed += problems[i] + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first:\n" << listed;
  // Without switches the programs never overlapped, and the lock was never
  // put to the test.
  EXPECT_GT(switches, 0);
}

}  // namespace
}  // namespace besedka::durability
