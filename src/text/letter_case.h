// Letter case aside: Windows-1251 text folded so that two texts that differ
// only in the case of their letters become the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace besedka {

// The text with every Windows-1251 letter that has a capital in the code
// page made that capital: Latin, Russian with Ё, and the other Cyrillic
// letters (Ґ, Є, І, Ї, Ў, Ђ, Љ, ...); every other byte stays as it is.
// Letters stay apart: Е is not Ё, a Latin A is not the Cyrillic А. A text
// holds another ignoring letter case when its folding holds the other's.
std::string FoldLetterCase(std::string_view cp1251);

}  // namespace besedka
