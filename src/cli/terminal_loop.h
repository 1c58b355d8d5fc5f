// What the terminal loops of every system share: typed lines cut from the
// input as it arrives, and the idle timer's second.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace besedka {

class TerminalSession;

// Cuts a session's input into lines, whatever pieces it arrives in.
class TypedLines {
 public:
  // Adds the bytes that arrived and hands every line they complete to the
  // session, without its LF, until the session has finished.
  void Take(std::string_view bytes, TerminalSession& session);

  // The end of the input: a last line without its LF is still said.
  void Finish(TerminalSession& session);

 private:
  std::string pending_;
};

// The one-second idle timer of a session: it ticks once a second whatever
// the input does, and after a stall once, not once for every second missed.
// A test may make its second shorter.
class IdleSecond {
 public:
  using Clock = std::chrono::steady_clock;

  explicit IdleSecond(std::chrono::milliseconds tick = std::chrono::seconds(1))
      : tick_(tick), next_(Clock::now() + tick) {}

  // When the next tick is due.
  Clock::time_point next() const { return next_; }

  // Ticks the session when its second has come and it has not finished.
  void TickIfDue(TerminalSession& session);

 private:
  Clock::duration tick_;
  Clock::time_point next_;
};

}  // namespace besedka
