// Typed lines and the idle second of the terminal loops.
#include "cli/terminal_loop.h"

#include "cli/terminal_session.h"

namespace besedka {

void TypedLines::Take(std::string_view bytes, TerminalSession& session) {
  pending_.append(bytes);
  std::size_t start = 0;
  for (std::size_t end;
       !session.finished() && (end = pending_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    session.HandleLine(std::string_view(pending_).substr(start, end - start));
  }
  pending_.erase(0, start);
}

void TypedLines::Finish(TerminalSession& session) {
  if (!pending_.empty() && !session.finished()) session.HandleLine(pending_);
  pending_.clear();
}

void IdleSecond::TickIfDue(TerminalSession& session) {
  const auto now = Clock::now();
  if (session.finished() || now < next_) return;
  session.Tick();
  next_ += tick_;
  if (next_ <= now) next_ = now + tick_;
}

}  // namespace besedka
