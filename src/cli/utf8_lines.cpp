// Lines of typed UTF-8 text.
#include "cli/utf8_lines.h"

namespace besedka {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string_view> SplitUtf8Lines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    const size_t break_length = text.substr(end).starts_with("\r\n") ? 2 : 1;
    text.remove_prefix(end + break_length);
  }
  return lines;
}

}  // namespace besedka
