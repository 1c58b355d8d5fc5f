// UTF-16 to and from Windows-1251 bytes and code points.
#include "win32/text_edge.h"

#include "text/cp1251.h"

namespace besedka {
namespace {

bool IsHigh(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether a surrogate pair starts at i.
bool PairAt(std::wstring_view text, std::size_t i) {
  return IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]);
}

}  // namespace

std::wstring EngineToWide(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  // Every Windows-1251 character lies in the Basic Multilingual Plane.
  for (const char byte : bytes) {
    text.push_back(static_cast<wchar_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte))));
  }
  return text;
}

std::u32string WideToCodePoints(std::wstring_view text) {
  std::u32string code_points;
  code_points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (PairAt(text, i)) {
      code_points.push_back(0x10000 + ((char32_t(text[i]) - 0xD800) << 10) +
                            (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      code_points.push_back(U'\uFFFD');
    } else {
      code_points.push_back(char32_t(text[i]));
    }
  }
  return code_points;
}

std::wstring CodePointsToWide(std::u32string_view code_points) {
  std::wstring text;
  text.reserve(code_points.size());
  for (char32_t c : code_points) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      text.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      text.push_back(L'\uFFFD');
    } else {
      text.push_back(static_cast<wchar_t>(c));
    }
  }
  return text;
}

std::size_t CodePointsBefore(std::wstring_view text, std::size_t units) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && i < units; ++i, ++count) {
    if (PairAt(text, i)) ++i;
  }
  return count;
}

std::size_t UnitsBefore(std::wstring_view text, std::size_t code_points) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < code_points; ++i, ++count) {
    if (PairAt(text, i)) ++i;
  }
  return i;
}

}  // namespace besedka
