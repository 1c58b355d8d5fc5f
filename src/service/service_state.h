// Everything the service keeps between two runs: where it is in the
// messenger's updates, the replies not sent yet, and every conversation with
// its dialogue state and transcript. Kept in one small file beside the base,
// replaced durably as the base files are.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/conversation_state.h"
#include "service/chat_messages.h"

namespace besedka {

// The state file, in the folder that holds Base.
inline constexpr std::string_view kServiceStateFile = "besedka-bot.state";

struct Conversation {
  ConversationState dialogue;
  ChatKind kind = ChatKind::kPrivate;
  ServiceTime last_heard{0};  // the person's last message taken
  ServiceTime last_reply{0};  // the last reply of a turn; 0: none yet
  bool remarked = false;      // a remark was made since the person last wrote
};

struct ServiceState {
  std::int64_t next_update_id = 0;  // the first update not taken yet
  std::uint64_t next_reply_id = 1;
  std::deque<OutgoingReply> replies;  // not sent yet, in order
  std::map<ConversationKey, Conversation> conversations;
};

class ServiceStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's text: lines of words, every text in hexadecimal, so that no
// byte a person wrote can break a line.
std::string WriteServiceState(const ServiceState& state);

// Throws ServiceStateError naming the line that is not as WriteServiceState
// writes it.
ServiceState ReadServiceState(std::string_view text);

}  // namespace besedka
