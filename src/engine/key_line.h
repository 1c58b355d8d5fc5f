// Taking a line of the knowledge file apart: its caret and its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace besedka {

// The 0-based index of the caret: the first "^" at position 2 or later (index
// 1 or later); a "^" at position 1 belongs to the key. -1 when the line has
// none, which is so for every empty line.
std::int32_t CaretIndex(std::string_view line);

// Whether the key of the line (the characters before its caret) equals
// target exactly. A line without a caret has no key and never equals
// anything.
bool KeyEquals(std::string_view line, std::string_view target);

// Where each reply of a key line starts, as the lookup takes them, for a
// line whose caret is at index caret. The lookup draws among as many replies
// as the line has ";" (every ";" counts, those in the key too), and one when
// it has none: the first starts right after the caret, reply k (from 1)
// right after the line's (k-1)-th ";". So a ";" in the key makes a reply
// that starts inside the key, and an empty reply ("А.;;Б.;") one that starts
// with its own ";". A start may be the line's size (nothing left to say).
std::vector<std::size_t> ReplyStarts(std::string_view line, std::size_t caret);

// The reply that starts at start, as the lookup says it: the character at
// start, taken even when it is ";", and what follows up to the next ";" or
// the end of the line. Empty when start is at or past the end.
std::string_view ReplyAt(std::string_view line, std::size_t start);

}  // namespace besedka
