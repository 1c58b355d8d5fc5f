// Typed text into the lines of a phrase base file.
#include "cli/typed_lines.h"

#include "base/plain_text.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lines past this many that Windows-1251 cannot hold are counted, not shown.
constexpr std::size_t kProblemLinesShown = 20;

}  // namespace

std::vector<std::string> SplitTypedText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return SplitPlainText(text);
}

TypedLines ConvertTypedLines(const std::vector<std::string>& utf8_lines) {
  TypedLines result;
  for (std::size_t i = 0; i < utf8_lines.size(); ++i) {
    std::string problem = Cp1251Problem(utf8_lines[i]);
    if (!problem.empty()) {
      result.problems.push_back({i + 1, std::move(problem)});
    } else if (result.problems.empty()) {
      result.cp1251.push_back(Utf8ToCp1251(utf8_lines[i]));
    }
  }
  if (!result.problems.empty()) result.cp1251.clear();
  return result;
}

void ReportLinesWindows1251CannotHold(const std::vector<LineProblem>& problems,
                                      std::ostream& err) {
  err << "besedka-base: Windows-1251, the code page of the phrase base, cannot hold:\n";
  for (std::size_t i = 0; i < problems.size() && i < kProblemLinesShown; ++i) {
    err << "besedka-base:   line " << problems[i].line_number << ": " << problems[i].problem
        << "\n";
  }
  if (problems.size() > kProblemLinesShown) {
    err << "besedka-base:   and " << problems.size() - kProblemLinesShown << " more lines\n";
  }
}

}  // namespace besedka
