// A job's run, its progress and its failure.
#include "window/background_job.h"

#include <exception>

namespace besedka {

void BackgroundJob::Run() {
  try {
    Perform();
  } catch (const std::exception& failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = failure.what();
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = "unknown failure";
  }
  finished_.store(true, std::memory_order_release);
}

JobProgress BackgroundJob::Progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

std::optional<std::string> BackgroundJob::Failure() const {
  if (!Finished()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void BackgroundJob::Report(const JobProgress& progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  progress_ = progress;
}

}  // namespace besedka
