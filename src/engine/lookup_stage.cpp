// The knowledge lookup: the first key line whose key occurs in the input
// answers with one of its replies.
#include <algorithm>

#include "base/base_files.h"
#include "engine/key_line.h"
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "engine/scanner.h"
#include "engine/stages.h"

namespace besedka {
namespace {

// The reply of the found line, whose caret is at index caret, chosen by a
// draw. Every ";" of the line counts, those in the key too. The reply runs
// from its first character, which is taken even when it is itself a ";", up
// to the next ";"; a reply that no ";" closes ends at the end of the line, so
// nothing past the line is read.
std::string ChooseReply(const std::string& line, std::size_t caret, RandomSource& random) {
  const auto reply_count = static_cast<int>(std::count(line.begin(), line.end(), ';'));
  const int reply_number = random.Draw(reply_count) + 1;

  // Right after the caret for the first reply, right after the
  // (reply_number-1)-th ";" of the line for a later one.
  std::size_t start = caret + 1;
  if (reply_number > 1) {
    int separators = 0;
    start = line.size();  // only a draw outside 0..reply_count-1 leaves it here
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ';' && ++separators == reply_number - 1) {
        start = i + 1;
        break;
      }
    }
  }
  if (start >= line.size()) return std::string();
  std::size_t end = line.find(';', start + 1);
  if (end == std::string::npos) end = line.size();
  return line.substr(start, end - start);
}

}  // namespace

bool LookupStage(TurnContext& context) {
  PhraseBaseStore& store = context.main_store;
  store.LoadFromFile(kWordsFile);
  for (int i = 1; i < store.Count(); ++i) {
    const std::string& line = store.Get(i);
    const std::int32_t caret = CaretIndex(line);
    // A line with no caret at position 2 or later (an empty line among them)
    // has no key that could be taken apart: it is passed over.
    if (caret < 0) continue;
    // A caret as the last character: a key without replies yet.
    if (static_cast<std::size_t>(caret) + 1 == line.size()) continue;
    if (!ScanInput(context.state.input_upper, std::string_view(line).substr(0, caret))) continue;
    context.state.reply = ChooseReply(line, static_cast<std::size_t>(caret), context.random);
    return true;
  }
  return false;
}

}  // namespace besedka
