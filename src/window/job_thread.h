// The thread a view runs its models' jobs on, one job at a time, in
// standard C++ for every toolkit.
#pragma once

#include <memory>
#include <thread>

#include "window/background_job.h"

namespace besedka {

class JobThread {
 public:
  JobThread() = default;
  // Asks the job still running to stop and waits for it: a job never
  // outlives the view (and the models) it works for.
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Runs job->Run() on a new thread and returns at once. The job started
  // before is waited for first; the models start a job only once the one
  // before has finished, so that wait is over at once.
  void Start(std::shared_ptr<BackgroundJob> job);

  // Waits until the job started last has ended.
  void Wait();

 private:
  std::shared_ptr<BackgroundJob> job_;
  std::thread thread_;
};

}  // namespace besedka
