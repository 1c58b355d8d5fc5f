// UTF-8 text that a person typed or edited, taken apart into lines and
// checked for what the Windows-1251 phrase base files cannot hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The lines of the text, split as the program splits plain text: a byte
// order mark at its start is dropped; a line ends at CR LF, LF or CR; a last
// line without a line end still counts, and an empty text has no lines. So
// no line holds a line break, which a saved file could not give back. The
// views point into text.
std::vector<std::string_view> SplitUtf8Lines(std::string_view text);

// What keeps a line of UTF-8 text from being saved in Windows-1251: the
// empty text when every character has a Windows-1251 form; otherwise each
// character that has none, once, in order of appearance, as itself and its
// code point ("日 (U+65E5), 😀 (U+1F600)"), followed by "bytes that are not
// UTF-8" when the line holds such bytes.
std::string Cp1251Problem(std::string_view utf8_line);

}  // namespace besedka
