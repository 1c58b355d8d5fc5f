// Work that takes long, run away from the window's thread: reading files to
// teach from, teaching, loading and saving the knowledge file. The model
// that makes a job hands it to its view, which runs it on a thread of its
// own (JobThread); the model learns of its progress and of its end only by
// asking, on the window's thread, at each tick of a timer the view runs for
// it. So the model never blocks and is never called from another thread,
// and tests run a job on their own thread and step the ticks by hand.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace besedka {

class FileSystem;

// How far a job has come. step says what it does now, as the model that
// made it numbers its steps (the file being read); done of total in the
// job's own units (bytes, utterances), total 0 when not known.
struct JobProgress {
  int step = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

// A job's state is shared between the thread that runs it and the window's
// thread: the cancel flag and the end through atomics, the progress and the
// result under a mutex.
class BackgroundJob {
 public:
  virtual ~BackgroundJob() = default;

  // Does the work, once, on the calling thread, and marks the job finished,
  // whatever the work throws (what() is kept: Failure()).
  void Run();

  // Asks the work to stop at its next chance; from any thread. The work
  // may still end as it would have (a save already made).
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
  bool CancelAsked() const { return cancel_.load(std::memory_order_relaxed); }
  // The flag the work hands to what it calls (RunControl::cancel).
  const std::atomic<bool>& CancelFlag() const { return cancel_; }

  // Run has returned: the result, or the failure, can be taken.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  JobProgress Progress() const;
  // What the work threw, when it threw.
  std::optional<std::string> Failure() const;

  // For the work, on its thread: how far it has come.
  void Report(const JobProgress& progress);

 protected:
  // The work itself.
  virtual void Perform() = 0;
  mutable std::mutex mutex_;

 private:
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  JobProgress progress_;
  std::optional<std::string> failure_;
};

// A job whose work gives a result.
template <typename Result>
class ResultJob : public BackgroundJob {
 public:
  // The result, once the job has finished without failure; given once.
  std::optional<Result> TakeResult() {
    if (!Finished()) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(result_, std::nullopt);
  }

 protected:
  void Put(Result result) {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = std::move(result);
  }

 private:
  std::optional<Result> result_;
};

namespace job_detail {
template <typename Result, typename Fn>
class FunctionJob : public ResultJob<Result> {
 public:
  explicit FunctionJob(Fn work) : work_(std::move(work)) {}

 private:
  void Perform() override { this->Put(work_(static_cast<BackgroundJob&>(*this))); }
  Fn work_;
};
}  // namespace job_detail

// A job that runs work(job), a callable that may own what it works on (a
// file system, the sources), and gives its result.
template <typename Result, typename Fn>
std::shared_ptr<ResultJob<Result>> MakeJob(Fn work) {
  return std::make_shared<job_detail::FunctionJob<Result, Fn>>(std::move(work));
}

// What a model asks of its view for its jobs.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // Runs job->Run() on a thread of the view's own (JobThread) and returns
  // at once. The model starts a job only once the one before has finished.
  virtual void StartJob(std::shared_ptr<BackgroundJob> job) = 0;
  // Calls the model's OnJobTick on the window's thread every interval_ms
  // from now on, until StopJobTicks; starting them again changes the
  // interval.
  virtual void StartJobTicks(int interval_ms) = 0;
  virtual void StopJobTicks() = 0;
};

// Makes a file system of the phrase base for one job: a job never shares
// the window's, whose dialogue runs turns meanwhile on the window's thread
// (the disk's keeps state between calls). The base lock, an operating-system
// lock on a file, keeps a turn and a job's save apart as it keeps two
// programs apart. The app makes MakeDiskFileSystem(working_dir).
using FileSystemMaker = std::function<std::unique_ptr<FileSystem>()>;

// How often a model looks at its job: the progress moves smoothly, and a
// job's end shows without a wait one notices.
inline constexpr int kJobTickMs = 50;

}  // namespace besedka
