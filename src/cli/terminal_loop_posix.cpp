// The terminal session's loop on POSIX systems: poll waits for input until
// the idle timer's next second. On a terminal the line is typed in the line
// editor, which makes room for what the session prints meanwhile; pipes and
// files are read as they come.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "cli/line_editor.h"
#include "cli/terminal_loop.h"
#include "cli/terminal_session.h"

namespace besedka {
namespace {

// Set by SIGTERM: the session ends as at the end of its input, so that the
// base is closed (its journal folded) on the way out.
volatile sig_atomic_t terminated = 0;

void OnTerminate(int) { terminated = 1; }

// SIGTERM taken for as long as it exists; without SA_RESTART, so that the
// wait for input returns.
class TerminationSignal {
 public:
  TerminationSignal() {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &old_);
  }
  ~TerminationSignal() { ::sigaction(SIGTERM, &old_, nullptr); }
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

 private:
  struct sigaction old_;
};

// What waiting for input ended with: the input's poll events (none when
// the idle second's tick came first, or a signal), or a failure.
struct Waited {
  short events = 0;
  bool failed = false;
};

// Waits for input on fd until the idle second's next tick.
Waited WaitForInput(int fd, const IdleSecond& idle) {
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      idle.next() - IdleSecond::Clock::now());
  pollfd input{fd, POLLIN, 0};
  const int ready = poll(&input, 1, wait.count() > 0 ? static_cast<int>(wait.count()) : 0);
  Waited waited;
  waited.failed = ready < 0 && errno != EINTR;
  if (ready > 0) waited.events = input.revents;
  return waited;
}

int RunOnPipe(TerminalSession& session, int input_fd, std::chrono::milliseconds second) {
  TypedLines lines;
  IdleSecond idle(second);
  char buffer[4096];

  while (!session.finished() && !terminated) {
    const Waited waited = WaitForInput(input_fd, idle);
    if (waited.failed || terminated) break;
    if (waited.events != 0) {
      if (waited.events & POLLNVAL) break;
      const ssize_t got = read(input_fd, buffer, sizeof buffer);
      if (got < 0 && errno != EINTR && errno != EAGAIN) break;
      if (got == 0) {
        lines.Finish(session);
        break;
      }
      if (got > 0) lines.Take(std::string_view(buffer, static_cast<std::size_t>(got)), session);
    }
    idle.TickIfDue(session);
  }
  return session.ExitStatus();
}

int RunOnTerminal(TerminalSession& session, int input_fd, std::chrono::milliseconds second) {
  IdleSecond idle(second);
  LineEditor editor(input_fd, STDOUT_FILENO);
  session.SetBeforeOutput([&editor] { editor.Hide(); });

  while (!session.finished() && !terminated) {
    const Waited waited = WaitForInput(input_fd, idle);
    if (waited.failed || terminated) break;
    if (waited.events != 0) {
      // A terminal that hangs up has nothing more to read.
      if (waited.events & (POLLNVAL | POLLERR | POLLHUP)) break;
      std::string line;
      const LineEditor::Key key = editor.TakeKey(&line);
      if (key == LineEditor::Key::kEnd) break;
      if (key == LineEditor::Key::kLine) {
        session.HandleLine(line);
        if (!session.finished()) editor.StartLine();
      }
    }
    idle.TickIfDue(session);
    // What the second printed stands on lines of its own above the line.
    editor.Show();
  }
  session.SetBeforeOutput(nullptr);
  return session.ExitStatus();
}

}  // namespace

int RunTerminalSession(TerminalSession& session, int input_fd,
                       std::chrono::milliseconds idle_second) {
  const TerminationSignal termination;
  if (LineEditor::Suits(input_fd, STDOUT_FILENO)) {
    return RunOnTerminal(session, input_fd, idle_second);
  }
  return RunOnPipe(session, input_fd, idle_second);
}

}  // namespace besedka
