// Jobs on a thread of their own: the progress and the result handed over to
// the window's thread, a cancel, a failure. The threads meet at latches,
// never at a guess of how long something takes.
#include "window/background_job.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The window's thread reads the progress while the job writes it, again and
// again: each reading is one whole report, never parts of two, and none
// goes back. (Under ThreadSanitizer, the tsan preset, a report written
// without its lock fails here as a data race.)
TEST(BackgroundJobTest, ProgressIsReadWholeWhileTheJobWritesIt) {
  constexpr int kReports = 20000;
  Latch reading(1);
  const auto job = MakeJob<int>([&](BackgroundJob& self) {
    reading.wait();
    for (int i = 1; i <= kReports; ++i) {
      self.Report({i, static_cast<std::uint64_t>(i), 2 * static_cast<std::uint64_t>(i)});
    }
    return kReports;
  });
  JobThread thread;
  thread.Start(job);
  reading.count_down();
  JobProgress last;
  int readings = 0;
  int torn = 0;
  int backwards = 0;
  while (!job->Finished()) {
    const JobProgress now = job->Progress();
    ++readings;
    if (now.done != static_cast<std::uint64_t>(now.step) || now.total != 2 * now.done) ++torn;
    if (now.step < last.step) ++backwards;
    last = now;
  }
  thread.Wait();
  EXPECT_EQ(torn, 0) << "of " << readings << " readings";
  EXPECT_EQ(backwards, 0) << "of " << readings << " readings";
  EXPECT_EQ(job->Progress(), (JobProgress{kReports, kReports, 2 * kReports}));
  EXPECT_EQ(job->TakeResult(), kReports);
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
