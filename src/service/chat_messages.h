// What the service takes from a messenger and gives back to it, without any
// network: a message as it arrived, and a reply waiting to be sent. Telegram
// names chats and people by numbers; an IRC network by names (a channel, a
// nick), under the label of its settings, so that the two never meet.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <utility>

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
  // Where it came from: empty for Telegram, else the label of an IRC
  // network. Only Telegram numbers its updates: an IRC line is taken as it
  // comes, for the server never sends it again.
  std::string network;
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
  // On IRC: the channel ("" in a private query), the sender's nick as the
  // server sent it, and the services account it is logged in to ("" for
  // none). The chat and sender ids are 0 there.
  std::string channel;
  std::string nick;
  std::string account;
};

// A reply waiting to be sent, in the order the service made it.
struct OutgoingReply {
  std::uint64_t id = 0;  // increasing over the service's whole life
  std::int64_t chat_id = 0;
  ChatKind chat_kind = ChatKind::kPrivate;
  std::int64_t reply_to_message_id = 0;  // the message it answers in a group; 0: none
  std::string text;  // UTF-8, never empty
  // On IRC: the network's label, the channel ("" for a private query) and
  // the nick it answers, which a channel reply starts with.
  std::string network;
  std::string channel;
  std::string nick;
  friend bool operator==(const OutgoingReply&, const OutgoingReply&) = default;
};

// Whose conversation a message belongs to: the chat's in a private chat,
// each person's own in a group.
struct ConversationKey {
  ConversationKey() = default;
  // A Telegram chat's, or in a group one person's in it.
  ConversationKey(std::int64_t chat, std::int64_t user = 0) : chat_id(chat), user_id(user) {}
  // An IRC network's: its channel ("" for a private query) and nick, as
  // they are compared.
  static ConversationKey OnIrc(std::string network, std::string channel, std::string nick) {
    ConversationKey key;
    key.network = std::move(network);
    key.channel = std::move(channel);
    key.nick = std::move(nick);
    return key;
  }

  std::int64_t chat_id = 0;
  std::int64_t user_id = 0;  // 0 in a private chat
  // On IRC (the ids 0): the network's label, the channel ("" for a private
  // query) and the nick, both with ASCII letters small, as servers compare
  // them.
  std::string network;
  std::string channel;
  std::string nick;
  friend auto operator<=>(const ConversationKey&, const ConversationKey&) = default;
};

}  // namespace besedka
