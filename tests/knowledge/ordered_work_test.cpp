// Tests of work cut into parts and done by several threads, parts known
// from the start or handed on one by one: the results in the order of the
// parts, a failure where it happened, and a stop part way.
#include "knowledge/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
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

TEST(OrderedWorkTest, AStreamGivesTheResultsInTheOrderPutAndHoldsNoMoreThanAsked) {
  for (const std::size_t threads : {1u, 2u, 7u}) {
    OrderedStream<std::size_t, std::string> stream(threads, 3, [](std::size_t& part) { return Made(part); });
    std::vector<std::string> taken;
    for (std::size_t part = 0; part < 40; ++part) {
      while (const std::optional<std::string> ready = stream.TakeReady()) taken.push_back(*ready);
      while (stream.Full()) taken.push_back(stream.Take());
      stream.Put(part);
      EXPECT_LE(part + 1 - taken.size(), 3u) << threads << " threads";
    }
    while (!stream.Empty()) taken.push_back(stream.Take());
    ASSERT_EQ(taken.size(), 40u) << threads << " threads";
    for (std::size_t part = 0; part < 40; ++part) EXPECT_EQ(taken[part], Made(part)) << threads;
  }
  // A failure comes out where its job stood; left with jobs not taken.
  OrderedStream<int, int> failing(4, 8, [](int& job) {
    if (job == 2) throw std::runtime_error("job 2 failed");
    return job * 10;
  });
  for (int job = 0; job < 6; ++job) failing.Put(job);
  EXPECT_EQ(failing.Take(), 0);
  EXPECT_EQ(failing.Take(), 10);
  EXPECT_THROW(failing.Take(), std::runtime_error);
}

TEST(OrderedWorkTest, AStreamPutOnOneThreadIsTakenInOrderOnAnother) {
  OrderedStream<std::size_t, std::string> stream(3, 2, [](std::size_t& part) { return Made(part); });
  std::thread putter([&] {
    for (std::size_t part = 0; part < 30; ++part) stream.PutWhenRoom(part);
    stream.Close();
  });
  std::vector<std::string> taken;
  while (const std::optional<std::string> next = stream.Next()) taken.push_back(*next);
  putter.join();
  ASSERT_EQ(taken.size(), 30u);
  for (std::size_t part = 0; part < 30; ++part) EXPECT_EQ(taken[part], Made(part));

  // Stopped with a putter waiting for room: it goes on, the job dropped.
  OrderedStream<int, int> stopped(2, 1, [](int& job) { return job; });
  stopped.PutWhenRoom(1);
  std::thread waiting([&] { stopped.PutWhenRoom(2); });
  stopped.Stop();
  waiting.join();
  EXPECT_FALSE(stopped.Next());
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
