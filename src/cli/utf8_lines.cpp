// Lines of typed UTF-8 text, and the characters Windows-1251 lacks.
#include "cli/utf8_lines.h"

#include <algorithm>
#include <cstdio>

#include "base/cp1251.h"

namespace besedka {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One decoded character: its code point and its length in bytes, or a
// length of 0 when the bytes at that place are not well-formed UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
struct Decoded {
  char32_t code_point = 0;
  size_t length = 0;
};

Decoded DecodeAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length};
}

bool HasCp1251Form(char32_t code_point) {
  return Cp1251ToUnicode(static_cast<unsigned char>(UnicodeToCp1251(code_point))) ==
         code_point;
}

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
    const Decoded decoded = DecodeAt(utf8_line, at);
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
