// Reading the plain-text form of the phrase base files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The lines of a plain-text file: CR LF, a lone LF and a lone CR each end a
// line. A line break at the very end ends the last line and starts no new
// one, so a second line break there gives an empty last line; an empty
// content gives no lines. All other bytes are kept as they are.
std::vector<std::string> SplitPlainText(std::string_view content);

}  // namespace besedka
