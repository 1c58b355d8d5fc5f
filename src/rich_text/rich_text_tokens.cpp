// Shortening a control word that a piece's end has cut.
#include "rich_text/rich_text_tokens.h"

#include <algorithm>
#include <utility>

namespace besedka::rich_text {
namespace {

// A name longer than every control word the reader knows (the longest has
// 18 letters) is unknown; a cut word keeps this many of its letters.
constexpr std::size_t kKeptNameLetters = 33;

}  // namespace

void ShortenCutControlWord(std::string& word) {
  std::size_t i = 1;  // past the backslash
  while (i < word.size() && IsLetter(static_cast<unsigned char>(word[i]))) ++i;
  std::string shortened = word.substr(0, std::min(i, 1 + kKeptNameLetters));
  if (i < word.size() && word[i] == '-') shortened += word[i++];
  std::size_t digits = i;
  while (digits + 1 < word.size() && word[digits] == '0') ++digits;  // leading zeros
  const std::string_view number = std::string_view(word).substr(digits);
  shortened += number.size() > 10 ? std::string_view("9999999999") : number;
  word = std::move(shortened);
}

}  // namespace besedka::rich_text
