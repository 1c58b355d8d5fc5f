// The three text normalizations of a turn: the matching form (CyrUpper), the
// shown form (CapitalizeFirst, then RepairEnd).
#pragma once

#include <string>

namespace besedka {

// The uppercase mapping of one Windows-1251 byte: а..я (0xE0..0xFF) become
// А..Я (0xC0..0xDF) and ё (0xB8) becomes Ё (0xA8); every other byte, the
// Ukrainian and Belarusian letters included, is returned unchanged.
char CyrUpperChar(char c);

// The text with the mapping applied to every character; same length.
std::string CyrUpper(std::string text);

// The text with the mapping applied to its first character only.
std::string CapitalizeFirst(std::string text);

// The end-punctuation repair, looking at the last character only: a comma
// becomes a full stop; "!", "?" and "." stay; anything else gets a full stop
// appended. An empty text (never given by the Say command) gets a full stop.
std::string RepairEnd(std::string text);

}  // namespace besedka
