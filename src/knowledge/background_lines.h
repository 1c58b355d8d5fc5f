// Lines written by another thread, so that whoever makes them goes on
// making the next ones meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/line_sink.h"

namespace besedka::knowledge {

// Passes every line it is given on to another sink, in order, in batches
// of about kBatchBytes that a thread of its own writes while the next batch
// is filled. Until one batch is full no thread is started, and Finish gives
// the lines on the caller's thread.
class BackgroundLines : public LineSink {
 public:
  static constexpr std::size_t kBatchBytes = 1 << 20;

  // target must outlive the object; while lines are being written, only
  // this object's thread calls it.
  explicit BackgroundLines(LineSink& target);
  // Finishes, if Finish was not called; what the target threw is then lost.
  ~BackgroundLines() override;
  BackgroundLines(const BackgroundLines&) = delete;
  BackgroundLines& operator=(const BackgroundLines&) = delete;

  void Line(std::string_view text) override;

  // Returns when the target has had every line, and the thread has ended;
  // throws again what the target threw.
  void Finish();

 private:
  struct Batch {
    std::string bytes;
    std::vector<std::size_t> ends;  // where each line ends in bytes
    void Clear() {
      bytes.clear();
      ends.clear();
    }
  };

  static void WriteTo(LineSink& target, const Batch& batch);
  void Hand();  // the full batch, to the thread
  void Run();   // the thread

  LineSink& target_;
  Batch filling_;
  Batch handed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool batch_waiting_ = false;  // handed_ holds lines not written yet
  bool no_more_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
  bool finished_ = false;
};

}  // namespace besedka::knowledge
