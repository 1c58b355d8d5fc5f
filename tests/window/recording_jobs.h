// Test helper: the job half of a recording view. It keeps the jobs a model
// starts and whether their ticks run; a test runs a job on its own thread
// when it chooses (RunJob) and steps the ticks by hand, or has the jobs run
// on a real thread (on_thread) and waits for them.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "window/background_job.h"
#include "window/job_thread.h"

namespace besedka::window_test {

template <typename View>
class RecordingJobs : public View {
 public:
  std::vector<std::shared_ptr<BackgroundJob>> jobs;  // started, in order
  std::optional<int> ticks;                          // their interval while they run
  // Jobs run on a thread of their own, as in a window.
  bool on_thread = false;

  void StartJob(std::shared_ptr<BackgroundJob> job) override {
    // The models promise one job at a time: a view runs them one by one.
    if (!jobs.empty() && !jobs.back()->Finished()) {
      throw std::logic_error("a job started while the one before still runs");
    }
    jobs.push_back(job);
    if (on_thread) thread_.Start(std::move(job));
  }
  void StartJobTicks(int interval_ms) override { ticks = interval_ms; }
  void StopJobTicks() override { ticks.reset(); }

  // Runs the job started last to its end, on the test's thread.
  void RunJob() {
    if (jobs.empty()) throw std::logic_error("no job was started");
    jobs.back()->Run();
  }
  // Waits for the job running on its thread.
  void WaitForJob() { thread_.Wait(); }

 private:
  JobThread thread_;
};

}  // namespace besedka::window_test
