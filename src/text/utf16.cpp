// UTF-16 to and from code points, Windows-1251 and UTF-8.
#include "text/utf16.h"

#include "text/cp1251.h"
#include "text/text_encodings.h"

namespace besedka {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether a surrogate pair starts at i.
bool PairAt(std::u16string_view text, std::size_t i) {
  return IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]);
}

// Calls take(code_point) for each code point of text, in order.
template <typename Take>
void ForEachCodePoint(std::u16string_view text, Take&& take) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (PairAt(text, i)) {
      take(0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      take(kReplacement);
    } else {
      take(char32_t(text[i]));
    }
  }
}

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    out.push_back(static_cast<char16_t>(kReplacement));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

std::u32string Utf16ToCodePoints(std::u16string_view text) {
  std::u32string code_points;
  code_points.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { code_points.push_back(c); });
  return code_points;
}

std::u16string CodePointsToUtf16(std::u32string_view code_points) {
  std::u16string text;
  text.reserve(code_points.size());
  for (char32_t c : code_points) AppendUtf16(c, text);
  return text;
}

std::size_t CodePointsBefore(std::u16string_view text, std::size_t units) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && i < units; ++i, ++count) {
    if (PairAt(text, i)) ++i;
  }
  return count;
}

std::size_t UnitsBefore(std::u16string_view text, std::size_t code_points) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < code_points; ++i, ++count) {
    if (PairAt(text, i)) ++i;
  }
  return i;
}

std::u16string Cp1251ToUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    text.push_back(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte))));
  }
  return text;
}

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { bytes.push_back(UnicodeToCp1251(c)); });
  return bytes;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Character character = DecodeUtf8Character(utf8);
    if (character.length == 0) {
      text.push_back(static_cast<char16_t>(kReplacement));
      utf8.remove_prefix(1);
    } else {
      AppendUtf16(character.code_point, text);
      utf8.remove_prefix(character.length);
    }
  }
  return text;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(c, utf8); });
  return utf8;
}

}  // namespace besedka
