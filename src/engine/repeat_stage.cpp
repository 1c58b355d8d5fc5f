// The repeat stage: the user said again what the chat view shows as their
// previous line.
#include "base/base_files.h"
#include "engine/phrase_base_store.h"
#include "engine/stages.h"

namespace besedka {

bool RepeatStage(TurnContext& turn) {
  // Exact comparison; the phrase is never empty, so an empty previous line
  // (an empty chat view) is never a repeat.
  if (turn.turn.phrase != turn.turn.prev_user_line) return false;
  turn.knowledge_store.LoadFromFile(kRepeatFile);
  turn.state.reply = RandomLine(turn.knowledge_store, turn.random);
  return true;
}

}  // namespace besedka
