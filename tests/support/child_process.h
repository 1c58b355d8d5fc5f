// Test helper: a program run as a child process in a chosen folder, fed
// through a pipe on its standard input, its output and errors collected, and
// killed at a chosen moment (SIGKILL, or TerminateProcess on Windows).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace besedka::test_support {

class ChildProcess {
 public:
  // Starts program with the given arguments (UTF-8) in working_dir; throws
  // std::runtime_error when it cannot be started.
  ChildProcess(const std::filesystem::path& program,
               const std::filesystem::path& working_dir,
               const std::vector<std::string>& args = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills the child if it still runs.
  ~ChildProcess();

  // Writes text to the child's standard input, collecting its output while
  // the pipe is full. False when the child no longer reads.
  bool Write(std::string_view text);

  // End of input: besedka-term then ends without writing a log block.
  void CloseInput();

  // Waits up to timeout_ms for output and collects whatever is there.
  void Pump(int timeout_ms);

  // Collects output until it holds at least `lines` complete lines; false
  // when the time runs out first or the child has ended.
  bool WaitForLines(std::size_t lines, std::chrono::milliseconds timeout);

  // Kills the child at once, then collects everything it wrote before.
  void Kill();

  // Waits for the child to end by itself and collects all its output; its
  // exit status, or -1 when it was killed.
  int Wait();

  bool running();

  // Everything collected so far from the child's output and errors.
  std::string out() const;
  std::string err() const;

 private:
  struct Pipes;  // the system's own part
  std::unique_ptr<Pipes> pipes_;
};

}  // namespace besedka::test_support
