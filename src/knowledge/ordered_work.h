// Work cut into parts, done by a few threads at once and taken in the order
// of the parts, so that the result is the same however many threads there
// are and whichever finishes first: jobs handed on one after another
// (OrderedStream), parts known from the start (OrderedWork), batches of
// what a reader read (BatchesAhead).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <deque>
#include <mutex>
#include <optional>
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

  // Whether no result waits to be taken, made or not.
  bool Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.empty();
  }
  // The next result in order, once made (not when Empty); throws again
  // what making it threw.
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

// Makes the result of each part 0 .. parts-1 on threads of its own, at most
// `ahead` parts beyond the one taken last, so that memory stays bounded by
// `ahead` results; Take gives them in order. With one thread (or one part)
// no thread is started: Take makes each part on the caller's thread.
template <typename Result>
class OrderedWork {
 public:
  using Make = std::function<Result(std::size_t part)>;

  OrderedWork(std::size_t parts, std::size_t threads, std::size_t ahead, Make make)
      : parts_(parts),
        stream_(std::min(threads, parts), std::min(threads, parts) < 2 ? 1 : ahead,
                [make = std::move(make)](std::size_t& part) { return make(part); }) {}

  // The result of the next part, in order; throws again what making it
  // threw. Not called more than `parts` times.
  Result Take() {
    while (put_ < parts_ && !stream_.Full()) stream_.Put(put_++);
    return stream_.Take();
  }

 private:
  const std::size_t parts_;
  std::size_t put_ = 0;  // the parts handed on
  OrderedStream<std::size_t, Result> stream_;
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
