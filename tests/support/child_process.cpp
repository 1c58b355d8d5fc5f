// What every system's child process does alike.
#include "child_process.h"

#include <algorithm>

namespace besedka::test_support {

bool ChildProcess::WaitForLines(std::size_t lines, std::chrono::milliseconds timeout) {
  const auto complete_lines = [this] {
    const std::string collected = out();
    return static_cast<std::size_t>(std::count(collected.begin(), collected.end(), '\n'));
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (complete_lines() < lines) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A child found ended has had all its output collected.
    if (!running()) return complete_lines() >= lines;
    Pump(5);
  }
  return true;
}

}  // namespace besedka::test_support
