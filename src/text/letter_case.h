// Letter case aside: Windows-1251 text folded so that two texts that differ
// only in the case of their letters become the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// The text with every Windows-1251 letter that has a capital in the code
// page made that capital: Latin, Russian with Ё, and the other Cyrillic
// letters (Ґ, Є, І, Ї, Ў, Ђ, Љ, ...); every other byte stays as it is.
// Letters stay apart: Е is not Ё, a Latin A is not the Cyrillic А. A text
// holds another ignoring letter case when its folding holds the other's.
std::string FoldLetterCase(std::string_view cp1251);

// An ASCII capital made small; every other byte stays as it is.
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the texts are the same but for the case of ASCII letters (names
// made of ASCII: a bot's username, an encoding's, a file's when it is not
// UTF-8).
inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace besedka
