// Test helper: write Windows-1251 text in tests as readable UTF-8 literals,
// and lists as plain text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"

namespace besedka::test_support {

// "привет"_w is the Windows-1251 bytes of привет.
inline std::string operator""_w(const char* utf8, std::size_t size) {
  return Utf8ToCp1251(std::string_view(utf8, size));
}

inline std::vector<std::string> W(std::initializer_list<std::string_view> utf8_lines) {
  std::vector<std::string> lines;
  for (std::string_view line : utf8_lines) lines.push_back(Utf8ToCp1251(line));
  return lines;
}

// Plain text as another program writes a list: each line (Windows-1251, as W
// gives them) followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

}  // namespace besedka::test_support
