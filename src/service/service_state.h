// Everything the service keeps between two runs: where it is in the
// messenger's updates, the replies not sent yet, and every conversation with
// its dialogue state and transcript. Kept beside the base in two files, each
// replaced durably as the base files are: the whole state now and then, and
// after every turn only what changed since, so that a turn's save costs what
// the turn changed, whatever the number of conversations.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/conversation_state.h"
#include "service/chat_messages.h"

namespace besedka {

// The whole state, and the changes since it, in the folder that holds Base.
inline constexpr std::string_view kServiceStateFile = "besedka-bot.state";
inline constexpr std::string_view kServiceChangesFile = "besedka-bot.changes";

struct Conversation {
  ConversationState dialogue;
  ChatKind kind = ChatKind::kPrivate;
  ServiceTime last_heard{0};  // the person's last message taken
  ServiceTime last_reply{0};  // the last reply of a turn; 0: none yet
  bool remarked = false;      // a remark was made since the person last wrote
};

struct ServiceState {
  // Counts the writes of the whole state: changes belong to the one they
  // name, and a newer whole state already holds them.
  std::uint64_t generation = 0;
  std::int64_t next_update_id = 0;  // the first update not taken yet
  std::uint64_t next_reply_id = 1;
  std::deque<OutgoingReply> replies;  // not sent yet, in order
  std::map<ConversationKey, Conversation> conversations;
  // Telegram groups that became supergroups: the old id, the new one. A
  // list of chats that names the old id lets the new one in too.
  std::map<std::int64_t, std::int64_t> migrated_chats;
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

// The changes since the whole state of state.generation was written: the
// counters and the replies as they stand, the conversations changed (as they
// now are) and those closed.
std::string WriteServiceChanges(const ServiceState& state,
                                const std::set<ConversationKey>& changed,
                                const std::set<ConversationKey>& closed);

// Applies changes written for state's generation; false (and nothing
// changed) for changes of another generation, which state already holds.
// Throws ServiceStateError as ReadServiceState does.
bool ApplyServiceChanges(std::string_view text, ServiceState& state);

}  // namespace besedka
