// One IRC network as the service sees it: a session over a connection that
// is made again, with growing waits, whenever it is lost.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "irc/irc_session.h"
#include "irc_adapter/irc_connection.h"

namespace besedka::irc {

class IrcClient {
 public:
  using Clock = std::chrono::steady_clock;
  using Connector =
      std::function<std::unique_ptr<IrcConnection>(const ConnectionSettings&, std::string*)>;
  // One line for the service's log per change of state (UTF-8).
  using Log = std::function<void(std::string_view)>;

  IrcClient(ConnectionSettings connection, SessionSettings session, Log log,
            Connector connector = Connect);

  // Works for at most timeout: connects when it is time to, reads what the
  // server sent, answers it, and writes the lines that may go. Returns what
  // people said to the bot meanwhile.
  std::vector<IncomingText> Poll(std::chrono::milliseconds timeout);

  // Queues a reply (UTF-8); it goes out paced, once registered, and waits
  // through a reconnection.
  void Reply(const IncomingText& to, std::string_view utf8_text) { session_.Reply(to, utf8_text); }

  bool Connected() const { return connection_ != nullptr; }
  const Session& session() const { return session_; }

  // The waits between attempts: 1 s, doubled after each failure up to 5
  // minutes, back to 1 s once registered.
  std::chrono::seconds NextWait() const { return wait_; }

 private:
  void Drop(const std::string& why, Clock::time_point now);
  void Flush(Clock::time_point now);
  void Report(const std::string& line);

  ConnectionSettings connection_settings_;
  Session session_;
  Log log_;
  Connector connector_;
  std::unique_ptr<IrcConnection> connection_;
  std::chrono::seconds wait_{1};
  std::optional<Clock::time_point> next_attempt_;
  std::string last_failure_;
};

}  // namespace besedka::irc
