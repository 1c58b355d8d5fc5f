// The terminal session's loop on POSIX systems: poll waits for input until
// the idle timer's next second.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "cli/terminal_loop.h"
#include "cli/terminal_session.h"

namespace besedka {

int RunTerminalSession(TerminalSession& session, int input_fd) {
  TypedLines lines;
  IdleSecond idle;
  char buffer[4096];

  while (!session.finished()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        idle.next() - IdleSecond::Clock::now());
    pollfd input{input_fd, POLLIN, 0};
    const int ready =
        poll(&input, 1, wait.count() > 0 ? static_cast<int>(wait.count()) : 0);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      if (input.revents & POLLNVAL) break;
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

}  // namespace besedka
