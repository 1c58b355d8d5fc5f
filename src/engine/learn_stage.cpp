// Phrase learning: the phrase becomes a new key and is recorded as a reply
// under the key equal to the program's previous reply.
#include "engine/phrase_base_store.h"
#include "engine/base_files.h"
#include "engine/key_line.h"
#include "engine/normalize.h"
#include "engine/stages.h"

namespace besedka {
namespace {

// The first line from line 1 whose key equals target, or -1. Lines with no
// caret at position 2 or later, empty lines among them, have no key and are
// passed over.
std::int32_t FindKey(TurnContext& turn, const std::string& target) {
  DialogueState& state = turn.state;
  const PhraseBaseStore& store = turn.RichEdit2;
  const std::int32_t count = store.Count();
  for (state.LineNo = 1; state.LineNo < count; ++state.LineNo) {
    if (KeyEquals(store.Get(state.LineNo), target)) {
      state.CharNo = static_cast<std::int32_t>(target.size());
      turn.turn.Piece = target;
      return state.LineNo;
    }
  }
  return -1;
}

}  // namespace

void LearnStage(TurnContext& turn) {
  DialogueState& state = turn.state;
  Turn& values = turn.turn;
  PhraseBaseStore& store = turn.RichEdit2;

  store.LoadFromFile(kWordsFile);
  values.PhraseUpper = CyrUpper(std::move(values.PhraseUpper));

  // Known key: compared with InputUpper, while the key added below is
  // PhraseUpper. An input without end punctuation is therefore never found
  // here and adds one more identical key line on every such turn.
  if (FindKey(turn, state.InputUpper) >= 0) return;

  store.Add(values.PhraseUpper + "^");
  store.SaveToFile(kWordsFile);
  store.LoadFromFile(kWordsFile);

  if (state.PrevReplyUpper.empty()) return;

  // Scans the store as reloaded, so the key line just added can be the hit.
  const std::int32_t hit = FindKey(turn, state.PrevReplyUpper);
  if (hit < 0) return;

  store.LoadFromFile(kWordsFile);
  values.Piece = store.Get(hit);
  store.Delete(hit);
  store.Add(values.Piece + values.Phrase + ";");
  store.SaveToFile(kWordsFile);
}

}  // namespace besedka
