// The rules of the input line: one line of at most 255 characters, without
// control characters, whatever is typed or pasted into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// The most characters the input line holds. A character is one code point
// (an emoji counts one), as each becomes one byte for the engine.
inline constexpr std::size_t kInputLineLimit = 255;

// The input line's text and the caret's place in it, in characters.
template <typename Char>
struct InputEdit {
  std::basic_string<Char> text;
  std::size_t caret = 0;
  friend bool operator==(const InputEdit&, const InputEdit&) = default;
};

// What the input line holds after an edit. before is what it held (already
// within the rules), proposed what the edit would make of it, with the caret
// at caret (just after the inserted text, as typing and pasting leave it).
//
// Each line break of proposed (CR LF, a lone CR, a lone LF) and each tab
// becomes one blank, and every other control character (the C0 controls,
// DEL, and the C1 controls U+0080 to U+009F) is left out: a person types
// none of them into a line edit, and a paste brings them in unseen. When the
// result is longer than the limit, the text the edit
// inserted is cut at its end so that the result fits, and the caret follows
// what was kept: typing at the limit changes nothing and a paste keeps what
// fits, wherever the caret is; nothing that was already in the line is ever
// lost. An edit that does not insert at the caret (a program setting the
// whole text) keeps the first 255 characters.
//
// Char is char32_t for text with its code points, or char for the engine's
// Windows-1251 bytes (one byte per character, whose 0x80 to 0x9F are
// letters and signs, not controls).
template <typename Char>
InputEdit<Char> FitInputEdit(std::basic_string_view<Char> before,
                             std::basic_string_view<Char> proposed, std::size_t caret);

// An edit of the input line as a toolkit's line edit holds it: UTF-16 text
// (QString, a Windows Edit), the caret's place in UTF-16 units.
struct Utf16InputEdit {
  std::u16string text;
  std::size_t caret = 0;
  friend bool operator==(const Utf16InputEdit&, const Utf16InputEdit&) = default;
};

// FitInputEdit for the edit a toolkit's line edit proposes, counted in code
// points as the rules count: a caret inside a surrogate pair counts the pair
// whole. What the line held before the edit, and what it would hold, are
// UTF-16; so is the result, its caret in UTF-16 units.
Utf16InputEdit FitUtf16InputEdit(std::u16string_view before, std::u16string_view proposed,
                                 std::size_t caret);

}  // namespace besedka
