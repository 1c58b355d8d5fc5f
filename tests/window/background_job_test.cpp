// Jobs on a thread of their own: the progress and the result handed over to
// the window's thread, a cancel, a failure. The threads meet at latches,
// never at a guess of how long something takes.
#include "window/background_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_latch.h"
#include "window/job_thread.h"

namespace besedka {
namespace {

using window_test::Latch;

TEST(BackgroundJobTest, ProgressAndResultCrossFromTheJobsThread) {
  Latch reported(1);
  Latch go_on(1);
  const auto job = MakeJob<std::string>([&](BackgroundJob& self) {
    self.Report({1, 40, 100});
    reported.count_down();
    go_on.wait();
    self.Report({2, 100, 100});
    return std::string("done");
  });
  JobThread thread;
  thread.Start(job);
  reported.wait();
  EXPECT_EQ(job->Progress(), (JobProgress{1, 40, 100}));
  EXPECT_FALSE(job->Finished());
  EXPECT_EQ(job->TakeResult(), std::nullopt);
  go_on.count_down();
  thread.Wait();
  EXPECT_TRUE(job->Finished());
  EXPECT_EQ(job->Progress(), (JobProgress{2, 100, 100}));
  EXPECT_EQ(job->TakeResult(), "done");
  // Given once.
  EXPECT_EQ(job->TakeResult(), std::nullopt);
  EXPECT_EQ(job->Failure(), std::nullopt);
}

TEST(BackgroundJobTest, TheThreadCancelsItsJobAndWaitsForItWhenItGoes) {
  Latch started(1);
  const auto job = MakeJob<int>([&](BackgroundJob& self) {
    started.count_down();
    int turns = 0;
    while (!self.CancelFlag().load()) {
      ++turns;
      std::this_thread::yield();
    }
    return turns;
  });
  {
    JobThread thread;
    thread.Start(job);
    started.wait();
    EXPECT_FALSE(job->CancelAsked());
  }
  EXPECT_TRUE(job->CancelAsked());
  EXPECT_TRUE(job->Finished());
  EXPECT_TRUE(job->TakeResult().has_value());
}

TEST(BackgroundJobTest, AFailureEndsTheJobWithItsMessage) {
  const auto job = MakeJob<int>([](BackgroundJob&) -> int {
    throw std::runtime_error("Failed to Load Stream");
  });
  JobThread thread;
  thread.Start(job);
  thread.Wait();
  EXPECT_TRUE(job->Finished());
  EXPECT_EQ(job->Failure(), "Failed to Load Stream");
  EXPECT_EQ(job->TakeResult(), std::nullopt);
  // The next job runs on a new thread after it.
  const auto next = MakeJob<int>([](BackgroundJob&) { return 7; });
  thread.Start(next);
  thread.Wait();
  EXPECT_EQ(next->TakeResult(), 7);
}

}  // namespace
}  // namespace besedka
