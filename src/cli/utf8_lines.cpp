// Lines of typed UTF-8 text, and the characters Windows-1251 lacks.
#include "cli/utf8_lines.h"

#include <algorithm>
#include <cstdio>

#include "text/cp1251.h"
#include "text/text_encodings.h"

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

std::string Cp1251Problem(std::string_view utf8_line) {
  struct Missing {
    char32_t code_point;
    std::string_view bytes;
  };
  std::vector<Missing> missing;
  bool malformed = false;
  for (size_t at = 0; at < utf8_line.size();) {
    const Utf8Character decoded = DecodeUtf8Character(utf8_line.substr(at));
    if (decoded.length == 0) {
      malformed = true;
      ++at;
      continue;
    }
    const char32_t code_point = decoded.code_point;
    if (!HasCp1251Form(code_point) &&
        std::none_of(missing.begin(), missing.end(),
                     [&](const Missing& m) { return m.code_point == code_point; })) {
      missing.push_back({code_point, utf8_line.substr(at, decoded.length)});
    }
    at += decoded.length;
  }
  std::string problem;
  for (const Missing& m : missing) {
    if (!problem.empty()) problem += ", ";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(m.code_point));
    // A control character would act on the terminal: its code point alone.
    if (m.code_point >= 0x80 && m.code_point < 0xA0) {
      problem += code;
    } else {
      problem.append(m.bytes).append(" (").append(code).append(")");
    }
  }
  if (malformed) {
    if (!problem.empty()) problem += ", ";
    problem += "bytes that are not UTF-8";
  }
  return problem;
}

}  // namespace besedka
