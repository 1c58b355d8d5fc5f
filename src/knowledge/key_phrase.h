// The key rule in two steps, so that a text that is both an answer and
// what the next answer answers is gone through once, and without the key's
// copy: the phrase of an utterance that its key is made of, where the text
// holds it.
#pragma once

#include <cstddef>
#include <string_view>

#include "knowledge/utterance_text.h"

namespace besedka::knowledge {

// What the key rule needs of a text (utterance text, as AppendUtteranceText
// makes it), from one pass over its blank-separated words.
struct TextFacts {
  bool words_outside_links = false;  // a word with a letter or digit that is no link: HasWords
  bool link = false;
  bool latin = false;
  int words = 0;    // words with a letter or digit
  int letters = 0;  // letters and digits
  std::size_t first = std::string_view::npos;  // where the first letter or digit is
  std::size_t last = 0;                        // and the last
};

TextFacts FactsOf(std::string_view text);

// TaughtKey's verdict on text, whose facts are given; when it is kNone,
// *phrase is the part of text that the key is made of (the key is the
// phrase with its Russian letters uppercased, CyrUpper).
KeyProblem KeyPhraseOf(std::string_view text, const TextFacts& facts, const KeyRule& rule,
                       std::string_view* phrase);

}  // namespace besedka::knowledge
