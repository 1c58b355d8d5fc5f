// The knowledge lookup: the first key line whose key occurs in the input
// answers with one of its replies.
#include <algorithm>

#include "engine/phrase_base_store.h"
#include "engine/base_files.h"
#include "engine/key_line.h"
#include "engine/random_source.h"
#include "engine/scanner.h"
#include "engine/stages.h"

namespace besedka {
namespace {

// Chooses and collects a reply of the found line, whose caret is at index
// caret. Every ";" of the line counts, those in the key too. The reply runs
// from its first character, which is taken even when it is itself a ";", up
// to the next ";"; a reply that no ";" closes ends at the end of the line, so
// nothing past the line is read.
void ChooseReply(TurnContext& turn, const std::string& line, std::int32_t caret) {
  DialogueState& state = turn.state;
  const auto reply_count =
      static_cast<std::int32_t>(std::count(line.begin(), line.end(), ';'));
  state.ReplyNo = turn.random.Draw(reply_count) + 1;

  // s, as a 0-based index: right after the caret for the first reply, right
  // after the (ReplyNo-1)-th ";" of the line for a later one.
  std::size_t start = static_cast<std::size_t>(caret) + 1;
  if (state.ReplyNo > 1) {
    std::int32_t separators = 0;
    start = line.size();  // only a draw outside 0..ReplyCount-1 leaves it here
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ';' && ++separators == state.ReplyNo - 1) {
        start = i + 1;
        break;
      }
    }
  }

  std::string& piece = turn.turn.Piece;
  piece.clear();
  if (start < line.size()) {
    std::size_t end = line.find(';', start + 1);
    if (end == std::string::npos) end = line.size();
    piece.assign(line, start, end - start);
    state.CharNo = static_cast<std::int32_t>(end);  // 1-based position of the last taken
  }
  state.Reply = piece;
}

}  // namespace

bool LookupStage(TurnContext& turn) {
  DialogueState& state = turn.state;
  PhraseBaseStore& store = turn.RichEdit2;
  store.LoadFromFile(kWordsFile);
  const std::int32_t count = store.Count();
  for (state.LineNo = 1; state.LineNo < count; ++state.LineNo) {
    const std::string& line = store.Get(state.LineNo);
    const std::int32_t caret = CaretIndex(line);
    // A line with no caret at position 2 or later (an empty line among them)
    // has no key that could be taken apart: it is passed over.
    if (caret < 0) continue;
    // A caret as the last character: a key without replies yet.
    if (static_cast<std::size_t>(caret) + 1 == line.size()) continue;
    state.CharNo = caret;  // the key's length
    if (!ScanInput(state.InputUpper, std::string_view(line).substr(0, caret))) continue;
    ChooseReply(turn, line, caret);
    return true;
  }
  return false;
}

}  // namespace besedka
