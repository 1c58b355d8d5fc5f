// The repeat stage: the user said again what the chat view shows as their
// previous line.
#include "engine/phrase_base_store.h"
#include "engine/base_files.h"
#include "engine/stages.h"

namespace besedka {

bool RepeatStage(TurnContext& turn) {
  // Exact comparison; Phrase is never empty, so an empty PrevUserLine (an
  // empty chat view) is never a repeat.
  if (turn.turn.Phrase != turn.turn.PrevUserLine) return false;
  turn.RichEdit2.LoadFromFile(kRepeatFile);
  turn.state.Reply = RandomLine(turn.RichEdit2, turn.random);
  return true;
}

}  // namespace besedka
