// What a caller gives a long teaching run to follow and stop it: a progress
// callback and a cancel flag, both checked on the run's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace besedka::knowledge {

struct Progress {
  enum class Stage { kReading, kTeaching };
  Stage stage = Stage::kReading;
  // kReading: bytes of the file read; kTeaching: utterances gone through.
  std::uint64_t done = 0;
  // Of how many; 0 when not known (standard input).
  std::uint64_t total = 0;
};

struct RunControl {
  // Called every 64 KiB read and every 65,536 utterances taught, and once
  // at the end of each stage; it should return quickly. May be empty.
  std::function<void(const Progress&)> on_progress;
  // Checked as often; once it is true the run stops and writes nothing.
  const std::atomic<bool>* cancel = nullptr;

  bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
  void Report(const Progress& progress) const {
    if (on_progress) on_progress(progress);
  }
};

// Thrown inside a run that was cancelled; the run's entry point catches it.
struct RunCancelled {};

// A file that cannot be read or understood. what() says why, without the
// file's name, with the line or message where it helps: "line 12: ...".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace besedka::knowledge
