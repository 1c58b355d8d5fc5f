// UTF-8 text that a person typed or edited, taken apart into lines (what
// the Windows-1251 phrase base files cannot hold of it: Cp1251Problem in
// text/cp1251.h).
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

}  // namespace besedka
