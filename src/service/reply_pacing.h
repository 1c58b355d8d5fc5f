// How fast replies may go out: a messenger's limits per chat, per group and
// in all, so that it never refuses the bot for flooding.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "service/chat_messages.h"

namespace besedka {

// Telegram's limits unless the settings say otherwise.
struct PacingLimits {
  std::chrono::milliseconds chat_interval{1000};  // between two messages in one chat
  int group_per_minute = 20;                       // messages in one group a minute
  int all_per_second = 30;                         // messages in all a second
};

class ReplyPacing {
 public:
  explicit ReplyPacing(PacingLimits limits) : limits_(limits) {}

  // Whether a message may go to the chat now.
  bool MaySend(std::int64_t chat_id, ChatKind kind, ServiceTime now);
  // A message went (or is on its way) to the chat now.
  void Sent(std::int64_t chat_id, ServiceTime now);
  // Forgets what is kept of chats that sent nothing for a minute.
  void Prune(ServiceTime now);

 private:
  PacingLimits limits_;
  std::deque<ServiceTime> all_;  // the times sent in the last second, oldest first
  // Per chat, the times sent in the last minute, oldest first.
  std::unordered_map<std::int64_t, std::deque<ServiceTime>> chats_;
};

}  // namespace besedka
