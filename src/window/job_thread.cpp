// Starting and joining the jobs' threads.
#include "window/job_thread.h"

#include <utility>

namespace besedka {

JobThread::~JobThread() {
  if (job_) job_->Cancel();
  Wait();
}

void JobThread::Start(std::shared_ptr<BackgroundJob> job) {
  Wait();
  job_ = std::move(job);
  // The thread holds the job too, so that it lives as long as its run.
  thread_ = std::thread([job = job_] { job->Run(); });
}

void JobThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace besedka
