// The connection kept up, and the session fed.
#include "irc_adapter/irc_client.h"

#include <algorithm>
#include <thread>

namespace besedka::irc {
namespace {

// Keeps one IRC session going over connections that come and go. Poll drives it: with no
// connection up it waits and tries to make one, and then it loops, sending what the session
// releases, reading lines into it and collecting what was said. Flush and Drop can end the
// connection in the middle of that loop. Failed attempts and lost connections share one growing
// wait and one time for the next attempt.
constexpr std::chrono::seconds kFirstWait{1};
constexpr std::chrono::seconds kLongestWait{300};

}  // namespace

IrcClient::IrcClient(ConnectionSettings connection, SessionSettings session, Log log,
                     Connector connector)
    : connection_settings_(std::move(connection)),
      session_(std::move(session)),
      log_(std::move(log)),
      connector_(std::move(connector)) {}

void IrcClient::Report(const std::string& line) {
  if (log_) log_(line);
}

std::vector<IncomingText> IrcClient::Poll(std::chrono::milliseconds timeout) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + timeout;

  if (connection_ == nullptr) {
    if (next_attempt_ && start < *next_attempt_) {
      // Waits, but no longer than asked to.
      const auto pause = std::min(*next_attempt_, end) - start;
      std::this_thread::sleep_for(pause);
      // The time given ran out before the attempt was due; a later Poll goes on waiting.
      if (Clock::now() < *next_attempt_) return {};
    }
    std::string error;
    connection_ = connector_(connection_settings_, &error);
    if (connection_ == nullptr) {
      // One line per failure that differs from the last one.
      if (error != last_failure_) {
        Report("cannot connect to " + connection_settings_.server + ":" +
               std::to_string(connection_settings_.port) + ": " + error);
        last_failure_ = error;
      }
      next_attempt_ = Clock::now() + wait_;
      // Repeated failures wait 1, 2, 4 and so on to 256 s, then 300, as 512 is over the limit.
      wait_ = std::min(wait_ * 2, kLongestWait);
      return {};
    }
    Report("connected to " + connection_settings_.server + ":" +
           std::to_string(connection_settings_.port));
    last_failure_.clear();
    session_.Connected(Clock::now());
  }

  std::vector<IncomingText> said;
  for (;;) {
    Clock::time_point now = Clock::now();
    session_.Tick(now);
    Flush(now);
    // A failed write in Flush has dropped the connection, and the steps below would use a null
    // pointer.
    if (connection_ == nullptr) break;
    if (session_.ConnectionLost()) {
      // Why it was lost comes first.
      for (const std::string& line : session_.TakeLog()) Report(line);
      Drop("the connection was lost", now);
      break;
    }
    for (IncomingText& text : session_.TakeIncoming()) said.push_back(std::move(text));
    for (const std::string& line : session_.TakeLog()) Report(line);
    // Connecting alone does not reset the wait, so a server that accepts and then hangs up before
    // registration still meets growing waits.
    if (session_.Registered()) wait_ = kFirstWait;
    if (now >= end) break;
    // Wakes for the next paced line, or at the end of the time given.
    auto until = end;
    if (const auto paced = session_.NextPacedLine(); paced && session_.Registered()) {
      until = std::clamp(*paced, now, end);
    }
    std::vector<std::string> lines;
    std::string error;
    // The cast rounds down: 0.4 ms left would become 0 and the loop would spin, hence the extra
    // millisecond.
    const bool open = connection_->ReadLines(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - now) +
            std::chrono::milliseconds(1),
        lines, &error);
    now = Clock::now();
    for (const std::string& line : lines) session_.Received(line, now);
    if (!open) {
      // Lines read before the end still count, so their texts and log are taken before the drop is
      // reported.
      for (IncomingText& text : session_.TakeIncoming()) said.push_back(std::move(text));
      for (const std::string& line : session_.TakeLog()) Report(line);
      Drop(error, now);
      break;
    }
  }
  for (const std::string& line : session_.TakeLog()) Report(line);
  return said;
}

void IrcClient::Flush(Clock::time_point now) {
  if (connection_ == nullptr) return;
  for (const std::string& line : session_.TakeLinesToSend(now)) {
    std::string error;
    if (!connection_->WriteLine(line, &error)) {
      Drop(error, now);
      return;
    }
  }
}

void IrcClient::Drop(const std::string& why, Clock::time_point now) {
  // Reported before wait_ is doubled, so the log names the wait that next_attempt_ gets.
  Report("disconnected from " + connection_settings_.server + ": " + why +
         "; connecting again in " + std::to_string(wait_.count()) + " s");
  connection_.reset();
  next_attempt_ = now + wait_;
  wait_ = std::min(wait_ * 2, kLongestWait);
}

}  // namespace besedka::irc
