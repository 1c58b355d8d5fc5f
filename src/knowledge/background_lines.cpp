// Handing lines to a writing thread in batches.
#include "knowledge/background_lines.h"

#include <utility>

namespace besedka::knowledge {

BackgroundLines::BackgroundLines(LineSink& target) : target_(target) {}

BackgroundLines::~BackgroundLines() {
  try {
    Finish();
  } catch (...) {
  }
}

void BackgroundLines::Line(std::string_view text) {
  filling_.bytes += text;
  filling_.ends.push_back(filling_.bytes.size());
  if (filling_.bytes.size() >= kBatchBytes) Hand();
}

void BackgroundLines::WriteTo(LineSink& target, const Batch& batch) {
  std::size_t start = 0;
  for (const std::size_t end : batch.ends) {
    target.Line(std::string_view(batch.bytes).substr(start, end - start));
    start = end;
  }
}

void BackgroundLines::Hand() {
  if (!thread_.joinable()) thread_ = std::thread(&BackgroundLines::Run, this);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !batch_waiting_; });
  std::swap(filling_, handed_);
  batch_waiting_ = true;
  lock.unlock();
  changed_.notify_all();
  filling_.Clear();
}

void BackgroundLines::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return batch_waiting_ || no_more_; });
    if (!batch_waiting_) return;
    lock.unlock();
    if (!failure_) {
      try {
        WriteTo(target_, handed_);
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    lock.lock();
    batch_waiting_ = false;
    changed_.notify_all();
  }
}

void BackgroundLines::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!thread_.joinable()) {
    WriteTo(target_, filling_);
    filling_.Clear();
    return;
  }
  if (!filling_.ends.empty()) Hand();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    no_more_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace besedka::knowledge
