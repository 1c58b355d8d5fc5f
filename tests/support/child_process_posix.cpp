// A child process on POSIX systems: fork and exec, pipes read without
// blocking, SIGKILL.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "child_process.h"

namespace besedka::test_support {

struct ChildProcess::Pipes {
  pid_t pid = -1;
  int status = 0;
  bool reaped = false;
  int in = -1;
  int out_fd = -1;
  int err_fd = -1;
  std::string out;
  std::string err;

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

  void DrainBoth() {
    Drain(out_fd, out);
    Drain(err_fd, err);
  }

  void Reap() {
    if (!reaped) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      reaped = true;
    }
    // The pipes hold whatever was written before the end.
    DrainBoth();
  }
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::filesystem::path& working_dir,
                           const std::vector<std::string>& args)
    : pipes_(std::make_unique<Pipes>()) {
  // A write to a child that has just been killed must fail, not end us.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  const std::string program_name = program.string();
  argv.push_back(const_cast<char*>(program_name.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  Pipes& p = *pipes_;
  p.pid = ::fork();
  if (p.pid < 0) throw std::runtime_error("fork failed");
  if (p.pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(working_dir.c_str()) != 0) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  p.in = in[1];
  p.out_fd = out[0];
  p.err_fd = err[0];
  for (int fd : {p.in, p.out_fd, p.err_fd}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

ChildProcess::~ChildProcess() {
  if (running()) Kill();
  for (int fd : {pipes_->in, pipes_->out_fd, pipes_->err_fd}) {
    if (fd >= 0) ::close(fd);
  }
}

bool ChildProcess::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(pipes_->in, text.data(), text.size());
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

void ChildProcess::CloseInput() {
  if (pipes_->in >= 0) ::close(pipes_->in);
  pipes_->in = -1;
}

void ChildProcess::Pump(int timeout_ms) {
  pollfd fds[2] = {{pipes_->out_fd, POLLIN, 0}, {pipes_->err_fd, POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) <= 0) return;
  pipes_->DrainBoth();
}

void ChildProcess::Kill() {
  ::kill(pipes_->pid, SIGKILL);
  pipes_->Reap();
}

int ChildProcess::Wait() {
  pipes_->Reap();
  return WIFEXITED(pipes_->status) ? WEXITSTATUS(pipes_->status) : -1;
}

bool ChildProcess::running() {
  Pipes& p = *pipes_;
  if (p.reaped) return false;
  if (::waitpid(p.pid, &p.status, WNOHANG) == p.pid) {
    p.reaped = true;
    p.DrainBoth();
  }
  return !p.reaped;
}

std::string ChildProcess::out() const { return pipes_->out; }
std::string ChildProcess::err() const { return pipes_->err; }

}  // namespace besedka::test_support
