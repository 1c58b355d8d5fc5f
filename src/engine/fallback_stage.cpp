// The question and statement fallback: a generic reply, and the user's phrase
// filed into the list that fits the program's previous reply.
#include "engine/phrase_base_store.h"
#include "engine/base_files.h"
#include "engine/stages.h"

namespace besedka {

bool FallbackStage(TurnContext& turn) {
  DialogueState& state = turn.state;
  const std::string& phrase = turn.turn.Phrase;
  PhraseBaseStore& store = turn.RichEdit3;

  // Only the last character makes a question.
  const bool question = !phrase.empty() && phrase.back() == '?';
  store.LoadFromFile(question ? kQuestionListFile : kStatementListFile);
  state.Reply = RandomLine(store, turn.random);

  // The presence test looks in the source list only, from line 1.
  const std::int32_t count = store.Count();
  for (state.LineNo = 1; state.LineNo < count; ++state.LineNo) {
    if (store.Get(state.LineNo) == phrase) return true;
  }

  if (state.PrevReply.empty()) return false;

  // The target follows the previous reply: a "?" anywhere in it counts.
  const std::string_view target =
      state.PrevReply.find('?') != std::string::npos ? kQuestionListFile
                                                     : kStatementListFile;
  store.LoadFromFile(target);
  store.Add(phrase);
  store.SaveToFile(target);
  return true;
}

}  // namespace besedka
