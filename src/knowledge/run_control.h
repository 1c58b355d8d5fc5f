// What a caller gives a long teaching run to follow and stop it: a progress
// callback and a cancel flag, both checked on the run's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace besedka {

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

}  // namespace besedka
