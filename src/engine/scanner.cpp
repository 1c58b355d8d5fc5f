// The single-pass phrase scanner, with two shortcuts that keep its results:
// skipping to the next possible start while no match runs, and stopping once
// the rest of the input is too short to complete the word.
#include "engine/scanner.h"

#include <cstdint>
#include <cstring>

namespace besedka {

bool ScanInput(std::string_view input, std::string_view word) {
  const auto input_length = static_cast<std::int64_t>(input.size());
  const auto word_length = static_cast<std::int64_t>(word.size());
  if (word_length == 0 || input_length == 0) return false;

  std::int64_t pos = 0;  // index of the next input character to compare
  while (true) {
    // No match runs: every character that differs from the word's first one
    // just leaves Matched at 0, so jump to the next one that equals it.
    if (input_length - pos < word_length) return false;
    const void* start = std::memchr(input.data() + pos, word[0],
                                    static_cast<std::size_t>(input_length - pos));
    if (start == nullptr) return false;
    pos = static_cast<const char*>(start) - input.data();
    if (input_length - pos < word_length) return false;

    std::int64_t matched = 1;
    ++pos;
    while (matched < word_length && input[pos] == word[matched]) {
      ++matched;
      ++pos;
    }
    if (matched == word_length) return true;
    // The character at pos broke the match; it is not compared again.
    ++pos;
  }
}

}  // namespace besedka
