// The repeat stage: the user said again what the chat view shows as their
// previous line.
#include "base/base_files.h"
#include "engine/phrase_base_store.h"
#include "engine/stages.h"

namespace besedka {

bool RepeatStage(TurnContext& context) {
  // Exact comparison; the phrase is never empty, so an empty previous line
  // (an empty chat view) is never a repeat.
  if (context.turn.phrase != context.turn.prev_user_line) return false;
  context.main_store.LoadFromFile(kRepeatFile);
  context.state.reply = RandomLine(context.main_store, context.random);
  return true;
}

}  // namespace besedka
