// The key lines that answer, found through the index or by the plain scan.
#include "engine/key_search.h"

#include "engine/key_line.h"
#include "engine/phrase_base_store.h"
#include "engine/scanner.h"

namespace besedka {
namespace {

bool Answers(std::string_view line, std::string_view input) {
  const std::int32_t caret = CaretIndex(line);
  // A line with no caret at position 2 or later (an empty line among them)
  // has no key that could be taken apart: it is passed over.
  if (caret < 0) return false;
  // A caret as the last character: a key without replies yet.
  if (static_cast<std::size_t>(caret) + 1 == line.size()) return false;
  return ScanInput(input, line.substr(0, static_cast<std::size_t>(caret)));
}

}  // namespace

int FirstAnsweringLine(PhraseBaseStore& store, std::string_view input) {
  const KeyIndex* keys = store.Keys();
  if (keys == nullptr || !keys->Covers(input)) {
    return FirstAnsweringLineByScan(store.Lines(), input);
  }
  std::vector<int> candidates;
  keys->Candidates(input, &candidates);
  for (const int i : candidates) {
    if (Answers(store.Get(i), input)) return i;
  }
  return -1;
}

int FirstAnsweringLineByScan(const std::vector<std::string>& lines, std::string_view input) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (Answers(lines[i], input)) return static_cast<int>(i);
  }
  return -1;
}

int FirstLineWithKey(PhraseBaseStore& store, std::string_view key) {
  const KeyIndex* keys = store.Keys();
  if (keys == nullptr || !keys->Covers(key)) return FirstLineWithKeyByScan(store.Lines(), key);
  std::vector<int> candidates;
  keys->LinesWithKey(key, &candidates);
  for (const int i : candidates) {
    if (KeyEquals(store.Get(i), key)) return i;
  }
  return -1;
}

int FirstLineWithKeyByScan(const std::vector<std::string>& lines, std::string_view key) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (KeyEquals(lines[i], key)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace besedka
