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
#include <utility>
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
    Stop();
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

  // For a stream put on one thread and taken on another: Put once fewer
  // than `ahead` results wait (at once after Stop, dropping the job) ...
  void PutWhenRoom(Job job) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return items_.size() < ahead_ || stop_; });
      if (stop_) return;
    }
    Put(std::move(job));
  }
  // ... and the next result in order, once made; nothing once the stream
  // is closed and every result taken, or stopped.
  std::optional<Result> Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
      return stop_ || (!items_.empty() && items_.front().made) || (closed_ && items_.empty());
    });
    if (stop_ || items_.empty()) return std::nullopt;
    return TakeFront(lock);
  }
  // No job comes after those put.
  void Close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }
  // Nothing more is made or taken.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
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
    changed_.notify_all();  // room for PutWhenRoom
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
  bool closed_ = false;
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
// and taken (`take`) in the order filled on one more thread, so that the
// caller only reads: between the first Hand and Drain, only `take` may use
// what it fills (a reader's builder).
// With one thread, or before the first batch is handed on, the caller
// tells and takes each batch itself: a short input starts no thread.
template <typename Batch>
class BatchesAhead {
 public:
  // Past some four threads telling batches, the reading on the caller's
  // thread is the slower.
  static constexpr std::size_t kMostThreads = 4;

  BatchesAhead(std::function<void(Batch&)> tell, std::function<void(const Batch&)> take)
      : tell_(std::move(tell)), take_(std::move(take)) {}
  // Drops the batches not taken yet (a run that failed or was cancelled).
  ~BatchesAhead() { Stop(); }
  BatchesAhead(const BatchesAhead&) = delete;
  BatchesAhead& operator=(const BatchesAhead&) = delete;

  Batch& Filling() { return filling_; }

  // Hands the batch being filled on to be told and taken, and starts a new
  // one; waits while enough batches wait.
  void Hand() {
    const std::size_t threads = std::min(TeachingThreads(), kMostThreads);
    if (threads < 2) {
      TellAndTake();
      return;
    }
    if (!stream_) {
      stream_.emplace(threads, 2 * threads, [this](Batch& batch) {
        tell_(batch);
        return std::move(batch);
      });
      taker_ = std::thread([this] {
        try {
          while (const std::optional<Batch> batch = stream_->Next()) take_(*batch);
        } catch (...) {
          failure_ = std::current_exception();
          stream_->Stop();
        }
      });
    }
    stream_->PutWhenRoom(std::move(filling_));
    filling_ = Batch();
  }

  // Returns once every batch handed on, and the one being filled, is told
  // and taken; throws again what `tell` or `take` threw.
  void Drain() {
    if (!stream_) {
      TellAndTake();
      return;
    }
    stream_->PutWhenRoom(std::move(filling_));
    filling_ = Batch();
    stream_->Close();
    taker_.join();
    stream_.reset();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void TellAndTake() {
    tell_(filling_);
    take_(filling_);
    filling_ = Batch();
  }

  void Stop() {
    if (!stream_) return;
    stream_->Stop();
    taker_.join();
    stream_.reset();
  }

  const std::function<void(Batch&)> tell_;
  const std::function<void(const Batch&)> take_;
  Batch filling_;
  std::optional<OrderedStream<Batch, Batch>> stream_;
  std::thread taker_;            // once stream_ is made
  std::exception_ptr failure_;  // of tell or take, read after taker_ ends
};

}  // namespace besedka::knowledge
