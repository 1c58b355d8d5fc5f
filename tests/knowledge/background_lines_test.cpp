// Tests of lines handed to a writing thread: all of them, whole and in
// order, on that thread once a batch is full, and the writer's failure
// given back to the caller.
#include "knowledge/background_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace besedka::knowledge {
namespace {

// Keeps the lines and the threads that gave them.
class Recorder : public LineSink {
 public:
  void Line(std::string_view text) override {
    lines.emplace_back(text);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
};

TEST(BackgroundLinesTest, LinesArriveWholeAndInOrderOnTheThreadOnceABatchIsFull) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{50000}}) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
      lines.push_back(std::to_string(i) + std::string(i % 97, 'x') + (i % 5 == 0 ? "" : ";"));
    }
    Recorder target;
    BackgroundLines background(target);
    for (const std::string& line : lines) background.Line(line);
    background.Finish();
    EXPECT_EQ(target.lines, lines) << count;
    const bool batches = count * 50 > BackgroundLines::kBatchBytes;
    for (const std::thread::id id : target.threads) {
      EXPECT_EQ(id != std::this_thread::get_id(), batches) << count;
    }
  }
}

TEST(BackgroundLinesTest, WhatTheWriterThrowsComesBackFromFinish) {
  class Failing : public LineSink {
   public:
    void Line(std::string_view) override {
      if (++calls == 10) throw std::runtime_error("disk full");
    }
    int calls = 0;
  };
  for (const std::size_t count : {std::size_t{20}, std::size_t{100000}}) {
    Failing target;
    BackgroundLines background(target);
    for (std::size_t i = 0; i < count; ++i) background.Line("a line of some length, to fill batches");
    EXPECT_THROW(background.Finish(), std::runtime_error) << count;
    EXPECT_EQ(target.calls, 10) << count;  // nothing after the failing line is written
  }
}

}  // namespace
}  // namespace besedka::knowledge
