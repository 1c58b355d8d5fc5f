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

// The first line from line 1 that takes text (take(line, text)).
template <typename Take>
int FirstTakenByScan(const std::vector<std::string>& lines, std::string_view text, Take take) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (take(lines[i], text)) return static_cast<int>(i);
  }
  return -1;
}

// The same, trying only the candidates that the index gives (gather), in
// file order, where it can.
using Gather = void (KeyIndex::*)(std::string_view, std::vector<int>*) const;
template <typename Take>
int FirstTaken(PhraseBaseStore& store, std::string_view text, Gather gather, Take take) {
  const KeyIndex* keys = store.Keys();
  if (keys == nullptr || !keys->Covers(text)) return FirstTakenByScan(store.Lines(), text, take);
  std::vector<int> candidates;
  (keys->*gather)(text, &candidates);
  // The index gives places in the store, which holes leave between lines.
  for (const int place : candidates) {
    const int line = store.LineAtPlace(place);
    if (line > 0 && take(store.AtPlace(place), text)) return line;
  }
  return -1;
}

}  // namespace

int FirstAnsweringLine(PhraseBaseStore& store, std::string_view input) {
  return FirstTaken(store, input, &KeyIndex::Candidates, Answers);
}

int FirstAnsweringLineByScan(const std::vector<std::string>& lines, std::string_view input) {
  return FirstTakenByScan(lines, input, Answers);
}

int FirstLineWithKey(PhraseBaseStore& store, std::string_view key) {
  return FirstTaken(store, key, &KeyIndex::LinesWithKey, KeyEquals);
}

int FirstLineWithKeyByScan(const std::vector<std::string>& lines, std::string_view key) {
  return FirstTakenByScan(lines, key, KeyEquals);
}

}  // namespace besedka
