// The die roll and the long-input stage.
#include "base/base_files.h"
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "engine/stages.h"

namespace besedka {
namespace {

constexpr std::size_t kLongInputLength = 110;

}  // namespace

bool LongInputStage(TurnContext& context) {
  const int die = context.random.Draw(6) + 1;
  // On 2 or 6 the long-input test is skipped: one turn in three.
  if (die == 2 || die == 6) return false;
  if (context.turn.phrase.size() < kLongInputLength) return false;
  context.main_store.LoadFromFile(kLongInputFile);
  context.state.reply = RandomLine(context.main_store, context.random);
  return true;
}

}  // namespace besedka
