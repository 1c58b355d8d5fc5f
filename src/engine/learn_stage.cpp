// Phrase learning: the phrase becomes a new key and is recorded as a reply
// under the key equal to the program's previous reply.
#include "base/base_files.h"
#include "engine/key_search.h"
#include "engine/normalize.h"
#include "engine/phrase_base_store.h"
#include "engine/stages.h"

namespace besedka {

void LearnStage(TurnContext& context) {
  DialogueState& state = context.state;
  Turn& values = context.turn;
  PhraseBaseStore& store = context.main_store;

  store.LoadFromFile(kWordsFile);
  const std::string new_key = CyrUpper(values.phrase);

  // Known key: compared with the input as typed, while the key added below
  // is the shown phrase uppercased. An input without end punctuation is
  // therefore never found here and adds one more identical key line on every
  // such turn.
  if (FirstLineWithKey(store, state.input_upper) >= 0) return;

  store.Add(new_key + "^");
  store.SaveToFile(kWordsFile);
  store.LoadFromFile(kWordsFile);

  if (values.prev_reply_upper.empty()) return;

  // Scans the store as reloaded, so the key line just added can be the hit.
  const int hit = FirstLineWithKey(store, values.prev_reply_upper);
  if (hit < 0) return;

  store.LoadFromFile(kWordsFile);
  // A copy: the line is deleted before it is added again, extended.
  const std::string line = store.Get(hit);
  store.Delete(hit);
  store.Add(line + values.phrase + ";");
  store.SaveToFile(kWordsFile);
}

}  // namespace besedka
