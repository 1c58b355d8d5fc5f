// Work cut into parts, done by a few threads at once and taken in the order
// of the parts, so that the result is the same however many threads there
// are and whichever finishes first: parts known from the start
// (OrderedWork), or handed on one after another (OrderedStream), as a
// reader hands on batches of what it read (BatchesAhead).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <deque>
#include <thread>
#include <vector>

namespace besedka::knowledge {

// The processor cores this process may run on (its affinity: 2 under
// `taskset -c 0,1` on a machine of 15), at least 1.
std::size_t UsableCores();

// The threads each stage of a teaching run uses at most: the usable cores,
// or the number set last (a test sets one, then many, to compare the
// results); setting 0 goes back to the usable cores.
std::size_t TeachingThreads();
void SetTeachingThreads(std::size_t threads);

// Makes the result of each part 0 .. parts-1 on threads of its own, at most
// `ahead` parts beyond the one taken last, so that memory stays bounded by
// `ahead` results; Take gives them in order. With one thread (or one part)
// no thread is started: Take makes each part on the caller's thread.
template <typename Result>
class OrderedWork {
 public:
  using Make = std::function<Result(std::size_t part)>;

  OrderedWork(std::size_t parts, std::size_t threads, std::size_t ahead, Make make)
      : parts_(parts), make_(std::move(make)), slots_(std::max<std::size_t>(ahead, 1)) {
    threads = std::min(threads, parts);
    if (threads < 2) return;
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back(&OrderedWork::Run, this);
  }
  // Stops the threads after the parts they are making.
  ~OrderedWork() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of the next part, in order; throws again what making it
  // threw. Not called more than `parts` times.
  Result Take() {
    const std::size_t part = taken_++;
    if (threads_.empty()) return make_(part);
    Slot& slot = slots_[part % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return slot.ready; });
    slot.ready = false;
    std::optional<Result> result = std::move(slot.result);
    const std::exception_ptr failure = slot.failure;
    slot.result.reset();
    slot.failure = nullptr;
    window_end_ = taken_ + slots_.size();
    lock.unlock();
    changed_.notify_all();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool ready = false;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || next_ == parts_ || next_ < window_end_; });
      if (stop_ || next_ == parts_) return;
      const std::size_t part = next_++;
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr failure;
      try {
        result.emplace(make_(part));
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      Slot& slot = slots_[part % slots_.size()];
      slot.result = std::move(result);
      slot.failure = failure;
      slot.ready = true;
      changed_.notify_all();
    }
  }

  const std::size_t parts_;
  const Make make_;
  std::vector<Slot> slots_;
  std::size_t taken_ = 0;  // the caller's only
  // Shared with the threads.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;                 // the next part to make
  std::size_t window_end_ = slots_.size();  // parts before it may be made
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Makes a result of each job handed on, on threads of its own, at most
// `ahead` jobs beyond the result taken last; results are taken in the order
// of the jobs. With one thread no thread is started: Put makes the result
// on the caller's thread. One thread puts and takes.
//
//   while (stream.Full()) Use(stream.Take());
//   stream.Put(std::move(job));
//   ...
//   while (!stream.Empty()) Use(stream.Take());
template <typename Job, typename Result>
class OrderedStream {
 public:
  using Make = std::function<Result(Job&)>;

  OrderedStream(std::size_t threads, std::size_t ahead, Make make)
      : make_(std::move(make)), ahead_(std::max<std::size_t>(ahead, 1)) {
    if (threads < 2) return;
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back(&OrderedStream::Run, this);
  }
  // Stops the threads after the jobs they are on; results not taken are
  // dropped.
  ~OrderedStream() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedStream(const OrderedStream&) = delete;
  OrderedStream& operator=(const OrderedStream&) = delete;

  // Whether `ahead` results wait to be taken (made or not): take one before
  // the next Put, so that memory stays bounded.
  bool Full() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size() >= ahead_;
  }
  // Hands on the next job.
  void Put(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    items_.emplace_back();
    Item& item = items_.back();
    if (threads_.empty()) {
      lock.unlock();
      MakeFrom(job, item.result, item.failure);
      item.made = true;
      return;
    }
    item.job.emplace(std::move(job));
    lock.unlock();
    changed_.notify_all();
  }

  // Whether a result is waiting to be taken, made or not.
  bool Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.empty();
  }
  // The next result in order once made (none is waiting: call Empty first);
  // throws again what making it threw.
  Result Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return items_.front().made; });
    return TakeFront(lock);
  }
  // The next result if it is made, else nothing.
  std::optional<Result> TakeReady() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.empty() || !items_.front().made) return std::nullopt;
    return TakeFront(lock);
  }

 private:
  struct Item {
    std::optional<Job> job;  // until a thread takes it up
    std::optional<Result> result;
    std::exception_ptr failure;
    bool made = false;
  };

  void MakeFrom(Job& job, std::optional<Result>& result, std::exception_ptr& failure) const {
    try {
      result.emplace(make_(job));
    } catch (...) {
      failure = std::current_exception();
    }
  }

  Result TakeFront(std::unique_lock<std::mutex>& lock) {
    Item item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    if (item.failure) std::rethrow_exception(item.failure);
    return std::move(*item.result);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Item* next = nullptr;
      changed_.wait(lock, [&] {
        if (stop_) return true;
        for (Item& item : items_) {
          if (item.job) {
            next = &item;
            return true;
          }
        }
        return false;
      });
      if (stop_) return;
      // Items stay where they are in the deque until taken, and an item is
      // taken only once made: the pointer holds.
      Job job = std::move(*next->job);
      next->job.reset();
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr failure;
      MakeFrom(job, result, failure);
      lock.lock();
      next->result = std::move(result);
      next->failure = failure;
      next->made = true;
      changed_.notify_all();
    }
  }

  const Make make_;
  const std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> items_;  // in the order put
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// A reader's items gathered in batches, each batch made ready (`tell`) on
// other threads, some batches at once, while the caller fills the next,
// and taken (`take`) on the caller's thread in the order filled. No thread
// is started before the first batch is handed on, so a short input is
// done on the caller's thread alone.
template <typename Batch>
class BatchesAhead {
 public:
  // Past some four threads telling batches, the reading on the caller's
  // thread is the slower.
  static constexpr std::size_t kMostThreads = 4;

  BatchesAhead(std::function<void(Batch&)> tell, std::function<void(const Batch&)> take)
      : tell_(std::move(tell)), take_(std::move(take)) {}

  Batch& Filling() { return filling_; }

  // Hands the batch being filled on to be told, and starts a new one.
  void Hand() {
    if (!stream_) {
      const std::size_t threads = std::min(TeachingThreads(), kMostThreads);
      stream_.emplace(threads, 2 * threads, [this](Batch& batch) {
        tell_(batch);
        return std::move(batch);
      });
    }
    while (const std::optional<Batch> ready = stream_->TakeReady()) take_(*ready);
    while (stream_->Full()) take_(stream_->Take());
    stream_->Put(std::move(filling_));
    filling_ = Batch();
  }

  // Every batch handed on, and the one being filled, told and taken.
  void Drain() {
    if (stream_) {
      stream_->Put(std::move(filling_));
      filling_ = Batch();
      while (!stream_->Empty()) take_(stream_->Take());
      return;
    }
    tell_(filling_);
    take_(filling_);
    filling_ = Batch();
  }

 private:
  const std::function<void(Batch&)> tell_;
  const std::function<void(const Batch&)> take_;
  Batch filling_;
  std::optional<OrderedStream<Batch, Batch>> stream_;
};

}  // namespace besedka::knowledge
