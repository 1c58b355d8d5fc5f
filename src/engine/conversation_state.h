// A conversation's own part of a dialogue, kept outside the dialogue: what a
// service that talks with many people holds for each of them, while one
// dialogue, with its working stores over the one phrase base, serves them all.
#pragma once

#include "base/line_store.h"
#include "engine/chat_view.h"
#include "engine/dialogue_state.h"

namespace besedka {

struct ConversationState {
  DialogueState state;
  ChatView chat;
  LineStore transcript;
};

}  // namespace besedka
