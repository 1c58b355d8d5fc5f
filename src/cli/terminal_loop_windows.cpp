// The terminal session's loop on Windows. On a console the session's thread
// waits on the console's input handle until the idle timer's next second,
// and reads a line once a key has been pressed: the line is then being
// typed, and the console shows no output of ours in the middle of its
// editing. On a pipe or a file a reader thread waits for the input while the
// session's thread waits for what it reads. Only the session's thread
// touches the session.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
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

// Whether the console holds a key press, the start of a typed line. Other
// events (the mouse, the focus, keys let go) are taken away: they would
// wake every wait without ever making a line.
bool KeyPressWaiting(HANDLE console) {
  INPUT_RECORD events[64];
  DWORD count = 0;
  while (PeekConsoleInputW(console, events, static_cast<DWORD>(std::size(events)), &count) &&
         count > 0) {
    for (DWORD i = 0; i < count; ++i) {
      if (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown) return true;
    }
    if (!ReadConsoleInputW(console, events, count, &count)) return false;
  }
  return false;
}

int RunOnConsole(TerminalSession& session, HANDLE console, std::chrono::milliseconds second) {
  ConsoleInput input(console);
  TypedLines lines;
  IdleSecond idle(second);
  while (!session.finished()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        idle.next() - IdleSecond::Clock::now());
    const DWORD waited =
        WaitForSingleObject(console, static_cast<DWORD>(std::max<long long>(wait.count(), 0)));
    if (waited == WAIT_FAILED) break;
    if (waited == WAIT_OBJECT_0 && KeyPressWaiting(console)) {
      // A line longer than one read comes in several.
      std::string line;
      bool more = true;
      do {
        more = input.Read(&line);
      } while (more && !line.empty() && line.back() != '\n');
      lines.Take(line, session);
      if (!more) {
        lines.Finish(session);
        break;
      }
    }
    idle.TickIfDue(session);
  }
  return session.ExitStatus();
}

// What the reader thread hands over.
struct ReadInput {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  bool ended = false;
};

int RunOnPipe(TerminalSession& session, HANDLE handle, std::chrono::milliseconds second) {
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
  IdleSecond idle(second);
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
  return session.ExitStatus();
}

}  // namespace

int RunTerminalSession(TerminalSession& session, int input_fd,
                       std::chrono::milliseconds idle_second) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) return RunOnConsole(session, handle, idle_second);
  return RunOnPipe(session, handle, idle_second);
}

}  // namespace besedka
