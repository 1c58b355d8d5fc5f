// The terminal session's loop on Windows: a reader thread waits for input,
// a console's typed lines or a pipe's bytes, while the session's own thread
// waits for what it reads until the idle timer's next second. Only the
// session's thread touches the session.
#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cli/console_input_windows.h"
#include "cli/terminal_loop.h"
#include "cli/terminal_session.h"

namespace besedka {
namespace {

// What the reader thread hands over.
struct ReadInput {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  bool ended = false;
};

}  // namespace

int RunTerminalSession(TerminalSession& session, int input_fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
  // Shared, for the reader is left waiting on its input when the session
  // ends first, and the process ends it.
  auto input = std::make_shared<ReadInput>();
  std::thread([input, handle] {
    ConsoleInput reader(handle);
    for (bool more = true; more;) {
      std::string piece;
      more = reader.Read(&piece);
      {
        const std::lock_guard<std::mutex> lock(input->mutex);
        input->bytes += piece;
        input->ended = !more;
      }
      input->arrived.notify_one();
    }
  }).detach();

  TypedLines lines;
  IdleSecond idle;
  while (!session.finished()) {
    std::string bytes;
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(input->mutex);
      input->arrived.wait_until(lock, idle.next(),
                                [&] { return !input->bytes.empty() || input->ended; });
      bytes.swap(input->bytes);
      ended = input->ended;
    }
    lines.Take(bytes, session);
    if (ended) {
      lines.Finish(session);
      break;
    }
    idle.TickIfDue(session);
  }
  return 0;
}

}  // namespace besedka
