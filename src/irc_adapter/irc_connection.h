// One connection to an IRC server over TCP, in plain text or TLS, read and
// written a line at a time. The only network code of IRC; what the lines
// mean is the session's (irc/irc_session.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace besedka::irc {

struct ConnectionSettings {
  std::string server;
  int port = 6697;
  bool tls = true;
  // Off only by an explicit choice: then any certificate is taken.
  bool tls_verify = true;
  // An extra certificate authority beside the system's (a local server, the
  // tests); empty for none.
  std::string ca_file;
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
};

class IrcConnection {
 public:
  virtual ~IrcConnection() = default;

  // Waits at most timeout for the server, and appends every whole line that
  // came, without its line end, to lines. A line longer than a server can
  // send is cut at 8 KiB, the rest of it dropped. False when the connection
  // ended or failed, with the reason in *error (the lines that came before
  // are still appended).
  virtual bool ReadLines(std::chrono::milliseconds timeout, std::vector<std::string>& lines,
                         std::string* error) = 0;

  // Writes the line and its CR LF; false with the reason when it cannot.
  virtual bool WriteLine(std::string_view line, std::string* error) = 0;
};

// Connects, and for TLS checks the server's certificate against the
// system's authorities (and ca_file) and the server's name. Nothing, with
// the reason in *error, when it cannot.
std::unique_ptr<IrcConnection> Connect(const ConnectionSettings& settings, std::string* error);

}  // namespace besedka::irc
