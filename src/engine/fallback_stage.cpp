// The question and statement fallback: a generic reply, and the user's phrase
// filed into the list that fits the program's previous reply.
#include "base/base_files.h"
#include "engine/phrase_base_store.h"
#include "engine/stages.h"

namespace besedka {

bool FallbackStage(TurnContext& context) {
  DialogueState& state = context.state;
  const std::string& phrase = context.turn.phrase;
  PhraseBaseStore& store = context.second_store;

  // Only the last character makes a question.
  const bool question = !phrase.empty() && phrase.back() == '?';
  store.LoadFromFile(question ? kQuestionListFile : kStatementListFile);
  state.reply = RandomLine(store, context.random);

  // The presence test looks in the source list only, from line 1.
  if (store.HoldsLineAfterFirst(phrase)) return true;

  if (state.prev_reply.empty()) return false;

  // The target follows the previous reply: a "?" anywhere in it counts.
  const std::string_view target =
      state.prev_reply.find('?') != std::string::npos ? kQuestionListFile
                                                      : kStatementListFile;
  store.LoadFromFile(target);
  store.Add(phrase);
  store.SaveToFile(target);
  return true;
}

}  // namespace besedka
