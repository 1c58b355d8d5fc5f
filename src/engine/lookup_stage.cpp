// The knowledge lookup: the first key line whose key occurs in the input
// answers with one of its replies.
#include <algorithm>

#include "base/base_files.h"
#include "engine/key_line.h"
#include "engine/key_search.h"
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "engine/stages.h"

namespace besedka {
namespace {

// The reply of the found line, whose caret is at index caret, chosen by a
// draw among as many replies as the line has ";" (see ReplyStarts). Nothing
// past the line is read.
std::string ChooseReply(const std::string& line, std::size_t caret, RandomSource& random) {
  const auto reply_count = static_cast<int>(std::count(line.begin(), line.end(), ';'));
  const int drawn = random.Draw(reply_count);
  const std::vector<std::size_t> starts = ReplyStarts(line, caret);
  // Only a draw outside 0..reply_count-1 finds no start.
  if (drawn < 0 || static_cast<std::size_t>(drawn) >= starts.size()) return std::string();
  return std::string(ReplyAt(line, starts[static_cast<std::size_t>(drawn)]));
}

}  // namespace

bool LookupStage(TurnContext& context) {
  PhraseBaseStore& store = context.main_store;
  store.LoadFromFile(kWordsFile);
  const int found = FirstAnsweringLine(store, context.state.input_upper);
  if (found < 0) return false;
  const std::string& line = store.Get(found);
  context.state.reply =
      ChooseReply(line, static_cast<std::size_t>(CaretIndex(line)), context.random);
  return true;
}

}  // namespace besedka
