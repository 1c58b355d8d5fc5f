// The IRC adapter of the service: one network's client, whose lines
// addressed to the bot the service takes, and whose connection sends the
// replies the service gives back, paced as the session paces them. It only
// receives, forwards and sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "irc_adapter/irc_client.h"
#include "service/chat_service.h"
#include "service/service_loop.h"

namespace besedka::irc {

class IrcBot : public ChatNetwork {
 public:
  // label names the network in the service (its conversations, its
  // replies, its rules) and in the log.
  IrcBot(ChatService& service, std::string label, ConnectionSettings connection,
         SessionSettings session, ServiceLog log, WallClock clock = SystemWallClock,
         IrcClient::Connector connector = Connect);

  void Receive(std::chrono::milliseconds wait) override;
  // One reply at a time goes to the session: the next once the lines of
  // the last have been written to the server, so that a reply stays in the
  // service's saved state until it is on the wire. A reply to a channel the
  // bot was kicked from waits until it joins again.
  void SendDue(ServiceTime now) override;

  const IrcClient& client() const { return client_; }

 private:
  ChatService& service_;
  std::string label_;
  WallClock clock_;
  IrcClient client_;
  std::optional<std::uint64_t> in_flight_;
};

}  // namespace besedka::irc
