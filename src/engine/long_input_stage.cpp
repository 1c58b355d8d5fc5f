// The die roll and the long-input stage.
#include "base/base_files.h"
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "engine/stages.h"

namespace besedka {
namespace {

constexpr std::size_t kLongInputLength = 110;

}  // namespace

bool LongInputStage(TurnContext& turn) {
  const int die = turn.random.Draw(6) + 1;
  // On 2 or 6 the long-input test is skipped: one turn in three.
  if (die == 2 || die == 6) return false;
  if (turn.turn.phrase.size() < kLongInputLength) return false;
  turn.knowledge_store.LoadFromFile(kLongInputFile);
  turn.state.reply = RandomLine(turn.knowledge_store, turn.random);
  return true;
}

}  // namespace besedka
