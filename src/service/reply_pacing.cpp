// The limits of sending, kept as the times of the last messages sent.
#include "service/reply_pacing.h"

namespace besedka {
namespace {

// Keeps sliding windows of send times, one second over all chats and one minute per chat, and
// decides from their sizes and newest times. MaySend reserves nothing: a message counts only once
// Sent records it. Times must not run backwards, since DropOlder stops at the first recent one.
constexpr ServiceTime kSecond{1000};
constexpr ServiceTime kMinute{60000};

void DropOlder(std::deque<ServiceTime>& times, ServiceTime limit) {
  while (!times.empty() && times.front() <= limit) times.pop_front();
}

}  // namespace

bool ReplyPacing::MaySend(std::int64_t chat_id, ChatKind kind, ServiceTime now) {
  DropOlder(all_, now - kSecond);
  if (static_cast<int>(all_.size()) >= limits_.all_per_second) return false;
  const auto chat = chats_.find(chat_id);
  if (chat == chats_.end()) return true;
  std::deque<ServiceTime>& times = chat->second;
  DropOlder(times, now - kMinute);
  if (!times.empty() && now - times.back() < limits_.chat_interval) return false;
  // The interval above binds private chats too, the count per minute groups alone.
  return kind != ChatKind::kGroup || static_cast<int>(times.size()) < limits_.group_per_minute;
}

void ReplyPacing::Sent(std::int64_t chat_id, ServiceTime now) {
  all_.push_back(now);
  chats_[chat_id].push_back(now);
}

void ReplyPacing::Prune(ServiceTime now) {
  for (auto chat = chats_.begin(); chat != chats_.end();) {
    DropOlder(chat->second, now - kMinute);
    chat = chat->second.empty() ? chats_.erase(chat) : std::next(chat);
  }
}

}  // namespace besedka
