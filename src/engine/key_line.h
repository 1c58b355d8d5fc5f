// Taking a line of the knowledge file apart: its caret and its key.
#pragma once

#include <cstdint>
#include <string_view>

namespace besedka {

// The 0-based index of the caret: the first "^" at position 2 or later (index
// 1 or later); a "^" at position 1 belongs to the key. -1 when the line has
// none, which is so for every empty line.
std::int32_t CaretIndex(std::string_view line);

// Whether the key of the line (the characters before its caret) equals
// target exactly. A line without a caret has no key and never equals
// anything.
bool KeyEquals(std::string_view line, std::string_view target);

}  // namespace besedka
