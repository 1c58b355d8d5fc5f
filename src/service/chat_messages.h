// What the service takes from a messenger and gives back to it, without any
// network: a message as it arrived, and a reply waiting to be sent.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>

namespace besedka {

// Wall-clock time in milliseconds since the epoch: kept in the service's
// state file, so that a silence goes on counting across a restart. Tests
// step it by hand.
using ServiceTime = std::chrono::milliseconds;

enum class ChatKind {
  kPrivate,  // one person and the bot
  kGroup,    // a group or a supergroup: many people
};

struct IncomingMessage {
  std::int64_t update_id = 0;
  // An update of no interest (another kind of update, a channel's post):
  // only taken, so that it is not fetched again.
  bool passed_over = false;
  std::int64_t chat_id = 0;
  ChatKind chat_kind = ChatKind::kPrivate;
  std::int64_t sender_id = 0;
  std::int64_t message_id = 0;
  bool edited = false;  // an edit of a message taken before
  bool has_text = false;  // false: a sticker, a photo, a voice message...
  std::string text;       // UTF-8, as the person wrote it
  // It replies to one of the bot's own messages, whose text (UTF-8) follows.
  bool replies_to_bot = false;
  std::string replied_text;
  // A service message: this group became the supergroup of that id (0: none).
  std::int64_t migrate_to_chat_id = 0;
};

// A reply waiting to be sent, in the order the service made it.
struct OutgoingReply {
  std::uint64_t id = 0;  // increasing over the service's whole life
  std::int64_t chat_id = 0;
  ChatKind chat_kind = ChatKind::kPrivate;
  std::int64_t reply_to_message_id = 0;  // the message it answers in a group; 0: none
  std::string text;  // UTF-8, never empty
  friend bool operator==(const OutgoingReply&, const OutgoingReply&) = default;
};

// Whose conversation a message belongs to: the chat's in a private chat,
// each person's own in a group.
struct ConversationKey {
  std::int64_t chat_id = 0;
  std::int64_t user_id = 0;  // 0 in a private chat
  friend auto operator<=>(const ConversationKey&, const ConversationKey&) = default;
};

}  // namespace besedka
