// Telegram's Bot API as JSON: the bodies of the requests the bot makes
// (getMe, getUpdates, sendMessage) and what their answers hold, errors
// included. No network here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.h"
#include "service/chat_messages.h"

namespace besedka {

// What an answer of the Bot API came to.
struct ApiAnswer {
  enum class Kind {
    kOk,          // "ok": true; the result was read
    kUnreached,   // no answer at all: problem says why
    kBadAnswer,   // an answer that is not the API's JSON: problem says what
    kError,       // "ok": false, with its code and description
  };
  Kind kind = Kind::kUnreached;
  std::string problem;
  int error_code = 0;  // kError: the API's error_code (the HTTP status)
  std::string description;
  int retry_after = 0;               // seconds, from "parameters"
  std::int64_t migrate_to_chat_id = 0;  // from "parameters"
  bool ok() const { return kind == Kind::kOk; }
};

struct BotIdentity {
  std::int64_t id = 0;
  std::string username;  // without "@"
  // Privacy mode is off: every group message reaches the bot, mentions too.
  bool reads_all_group_messages = false;
};

std::string GetUpdatesBody(std::int64_t offset, int timeout_seconds);
std::string SendMessageBody(const OutgoingReply& reply);

// The answer of getMe, with the bot's identity read into identity.
ApiAnswer ReadGetMe(const HttpResponse& response, BotIdentity& identity);

// The answer of getUpdates: every update in it, in order, as messages for
// the service; bot_id tells replies to the bot's own messages.
ApiAnswer ReadUpdates(const HttpResponse& response, std::int64_t bot_id,
                      std::vector<IncomingMessage>& messages);

// The answer of getWebhookInfo: whether a webhook is set, which keeps
// getUpdates from working (409).
ApiAnswer ReadWebhookInfo(const HttpResponse& response, bool& webhook_set);

// The answer of sendMessage.
ApiAnswer ReadSent(const HttpResponse& response);

// One line for the log: the answer's code and description, or its problem.
std::string Describe(const ApiAnswer& answer);

}  // namespace besedka
