// Test helper: a program run as a child process in a chosen folder, fed
// through a pipe on its standard input, its output and errors collected, and
// killed at a chosen moment.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace besedka::durability {

class ChildProcess {
 public:
  // Starts program with no arguments in working_dir.
  ChildProcess(const std::filesystem::path& program,
               const std::filesystem::path& working_dir) {
    // A write to a child that has just been killed must fail, not end us.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      if (::chdir(working_dir.c_str()) != 0) ::_exit(126);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
    for (int fd : {in_, out_fd_, err_fd_}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (running()) Kill();
    for (int fd : {in_, out_fd_, err_fd_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Writes text to the child's standard input, collecting its output while
  // the pipe is full. False when the child no longer reads.
  bool Write(std::string_view text) {
    while (!text.empty()) {
      const ssize_t written = ::write(in_, text.data(), text.size());
      if (written > 0) {
        text.remove_prefix(static_cast<std::size_t>(written));
      } else if (written < 0 && errno == EAGAIN) {
        Pump(10);
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else {
        return false;
      }
    }
    return true;
  }

  // End of input: besedka-term then ends without writing a log block.
  void CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // Waits up to timeout_ms for output and collects whatever is there.
  void Pump(int timeout_ms) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) <= 0) return;
    Drain(out_fd_, out_);
    Drain(err_fd_, err_);
  }

  // Collects output until it holds at least `lines` complete lines; false
  // when the time runs out first or the child has ended.
  bool WaitForLines(std::size_t lines, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (CompleteLines() < lines) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (!running()) {
        Drain(out_fd_, out_);
        return CompleteLines() >= lines;
      }
      Pump(5);
    }
    return true;
  }

  // SIGKILL, then everything the child wrote before it died.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Reap();
  }

  // Waits for the child to end by itself; its exit status, or -1 when a
  // signal ended it.
  int Wait() {
    Reap();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  bool running() {
    if (reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
  }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  std::size_t CompleteLines() const {
    std::size_t lines = 0;
    for (char c : out_) lines += c == '\n';
    return lines;
  }

  void Reap() {
    if (!reaped_) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
    // The pipes hold whatever was written before the end.
    Drain(out_fd_, out_);
    Drain(err_fd_, err_);
  }

  static void Drain(int fd, std::string& into) {
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        return;
      }
    }
  }

  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  int in_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

}  // namespace besedka::durability
