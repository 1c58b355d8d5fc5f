// The Telegram adapter: long polling for updates, which the service takes,
// and sendMessage for the replies it gives back, with the network's faults
// met by growing waits. It only fetches, forwards and sends.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "service/chat_service.h"
#include "service/service_loop.h"
#include "telegram/bot_api.h"

namespace besedka {

// Where the Bot API's methods are: api_url, "/bot", the token, "/".
std::string MethodPrefix(std::string_view api_url, std::string_view token);

// getMe: the bot's identity, or what is wrong (a line for a person, never
// holding the token) in problem. Also says whether the token was refused.
struct IdentityCheck {
  BotIdentity identity;
  std::string problem;
  bool token_refused = false;
  bool ok() const { return problem.empty(); }
};
IdentityCheck CheckIdentity(HttpClient& http, const std::string& method_prefix);

// Whether a webhook is set for the bot: a line for a person when one is (or
// when that could not be asked), empty otherwise.
std::string WebhookProblem(HttpClient& http, const std::string& method_prefix);

// What a 409 from getUpdates means, for a person.
std::string ConflictExplained(std::string_view description);

struct TelegramTimings {
  int poll_seconds = 25;  // how long a getUpdates waits for updates
  std::chrono::milliseconds first_wait{1000};  // after a failure; doubles
  std::chrono::milliseconds longest_wait{60000};
};

class TelegramBot : public ChatNetwork {
 public:
  // polling and sending are two clients, one per thread; all must outlive
  // the bot. The polling thread starts at once: it asks Telegram who the
  // bot is (getMe, waiting out a Telegram out of reach), then polls, until
  // stop (the flag the polling client's requests end on) becomes true,
  // Telegram refuses the token, or the bot ends.
  TelegramBot(ChatService& service, HttpClient& polling, HttpClient& sending,
              std::string method_prefix, ServiceLog log,
              const std::atomic<bool>& stop, WallClock clock = SystemWallClock,
              TelegramTimings timings = {});
  ~TelegramBot() override;

  // The batch fetched, if one comes within wait, taken by the service.
  void Receive(std::chrono::milliseconds wait) override;
  void SendDue(ServiceTime now) override;
  // Telegram refused the token.
  bool Failed() const override { return token_refused_.load(); }

 private:
  class Poller;
  // false: stop sending in this round.
  bool Send(const OutgoingReply& reply, ServiceTime now);

  ChatService& service_;
  HttpClient& polling_;
  HttpClient& sending_;
  std::string method_prefix_;
  ServiceLog log_;
  WallClock clock_;
  TelegramTimings timings_;
  std::atomic<bool> token_refused_{false};
  ServiceTime sending_paused_until_{0};
  std::chrono::milliseconds send_wait_{0};
  std::string send_problem_;
  std::unique_ptr<Poller> poller_;
};

}  // namespace besedka
