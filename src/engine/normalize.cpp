// The uppercase mapping and the end repair of the shown phrase.
#include "engine/normalize.h"

namespace besedka {

char CyrUpperChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0xE0) return static_cast<char>(byte - 0x20);
  if (byte == 0xB8) return static_cast<char>(0xA8);
  return c;
}

std::string CyrUpper(std::string text) {
  for (char& c : text) c = CyrUpperChar(c);
  return text;
}

std::string CapitalizeFirst(std::string text) {
  if (!text.empty()) text.front() = CyrUpperChar(text.front());
  return text;
}

std::string RepairEnd(std::string text) {
  if (!text.empty()) {
    const char last = text.back();
    if (last == ',') {
      text.back() = '.';
      return text;
    }
    if (last == '!' || last == '?' || last == '.') return text;
  }
  text.push_back('.');
  return text;
}

}  // namespace besedka
