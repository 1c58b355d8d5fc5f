// Tests of work cut into parts and done by several threads: the results in
// the order of the parts, a failure where it happened, and a stop part way.
#include "knowledge/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace besedka::knowledge {
namespace {

// A part's result that shows which part made it; the early parts take the
// longest, so that later ones are done first.
std::string Made(std::size_t part) {
  if (part < 4) std::this_thread::sleep_for(std::chrono::milliseconds(4 - part));
  return "part " + std::to_string(part);
}

TEST(OrderedWorkTest, ResultsComeInTheOrderOfThePartsWhateverTheThreads) {
  for (const std::size_t threads : {1u, 2u, 7u}) {
    for (const std::size_t ahead : {1u, 3u, 16u}) {
      std::atomic<std::size_t> made{0};
      OrderedWork<std::string> work(50, threads, ahead, [&](std::size_t part) {
        ++made;
        return Made(part);
      });
      for (std::size_t part = 0; part < 50; ++part) {
        ASSERT_EQ(work.Take(), Made(part)) << threads << " threads, " << ahead << " ahead";
        // Never more made than taken and the window ahead.
        EXPECT_LE(made.load(), part + 1 + ahead) << threads << " threads";
      }
      EXPECT_EQ(made.load(), 50u);
    }
  }
}

TEST(OrderedWorkTest, AFailureIsThrownAtItsPartAndTheWorkStopsWhenLeft) {
  for (const std::size_t threads : {1u, 4u}) {
    OrderedWork<int> work(100, threads, 8, [](std::size_t part) {
      if (part == 5) throw std::runtime_error("part 5 failed");
      return static_cast<int>(part);
    });
    for (int part = 0; part < 5; ++part) EXPECT_EQ(work.Take(), part);
    try {
      work.Take();
      ADD_FAILURE() << "part 5 gave a result";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "part 5 failed");
    }
    // Left here with parts not taken: the destructor stops the threads.
  }
}

TEST(OrderedWorkTest, TeachingThreadsAreTheCoresUnlessSet) {
  EXPECT_GE(UsableCores(), 1u);
  EXPECT_EQ(TeachingThreads(), UsableCores());
  SetTeachingThreads(3);
  EXPECT_EQ(TeachingThreads(), 3u);
  SetTeachingThreads(0);
  EXPECT_EQ(TeachingThreads(), UsableCores());
}

}  // namespace
}  // namespace besedka::knowledge
