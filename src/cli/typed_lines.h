// Text a person typed or edited, in UTF-8, as the lines of a phrase base
// file in Windows-1251: what save reads from its input and edit from the
// edited copy.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The lines of the text, split as the program splits plain text (a line
// ends at CR LF, LF or CR; a last line without a line end still counts; an
// empty text has no lines), after a byte order mark at its start is
// dropped. So no line holds a line break, which a saved file could not
// give back.
std::vector<std::string> SplitTypedText(std::string_view text);

// A line Windows-1251 cannot hold: its number, counting from 1, and what it
// cannot hold (Cp1251Problem).
struct LineProblem {
  std::size_t line_number = 0;
  std::string problem;
};

// The lines in Windows-1251 when every one can be; otherwise the lines
// that cannot, each once.
struct TypedLines {
  std::vector<std::string> cp1251;
  std::vector<LineProblem> problems;
};
TypedLines ConvertTypedLines(const std::vector<std::string>& utf8_lines);

// Names the lines that cannot be held on err, the first 20 of them by
// number and what they hold, then how many more.
void ReportLinesWindows1251CannotHold(const std::vector<LineProblem>& problems,
                                      std::ostream& err);

}  // namespace besedka
