// Test helper: where two threads of a test meet. std::latch would do, but
// MinGW's, waiting on an atomic without a futex, can miss its wake-up under
// Wine and hang; a mutex and a condition variable cannot.
#pragma once

#include <condition_variable>
#include <mutex>

namespace besedka::window_test {

class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  void count_down() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0 && --count_ == 0) reached_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  int count_;
};

}  // namespace besedka::window_test
