// Encodings of the wire and the cutting of long texts.
#include "irc/wire_text.h"

#include <array>

#include "text/code_pages.h"
#include "text/cp1251.h"
#include "text/letter_case.h"
#include "text/text_encodings.h"

namespace besedka::irc {
namespace {

constexpr int kKoi8rCodePage = 20866;

std::string Koi8rToCp1251(std::string_view bytes) {
  const char* high = HighBytesToCp1251(kKoi8rCodePage);
  std::string out(bytes);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) c = high[byte - 0x80];
  }
  return out;
}

std::string Cp1251ToKoi8r(std::string_view bytes) {
  // The KOI8-R byte of each Windows-1251 byte from 0x80, '?' where KOI8-R
  // has none.
  static const std::array<char, 128> kToKoi8r = [] {
    std::array<char, 128> table;
    table.fill('?');
    const char* high = HighBytesToCp1251(kKoi8rCodePage);
    for (int koi8r = 0; koi8r < 128; ++koi8r) {
      const auto cp1251 = static_cast<unsigned char>(high[koi8r]);
      if (cp1251 >= 0x80) table[cp1251 - 0x80] = static_cast<char>(0x80 + koi8r);
    }
    return table;
  }();
  std::string out(bytes);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) c = kToKoi8r[byte - 0x80];
  }
  return out;
}

// The length of the longest start of text, at most limit bytes, that ends
// at a character's end (a UTF-8 continuation byte is no start of one).
std::size_t WholeCharacters(std::string_view text, std::size_t limit, WireEncoding encoding) {
  if (limit >= text.size()) return text.size();
  if (encoding != WireEncoding::kUtf8) return limit;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if (end > 0) return end;
  // Room for less than the first character: it goes whole, past the room,
  // rather than cut.
  end = 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

}  // namespace

std::optional<WireEncoding> WireEncodingNamed(std::string_view name) {
  if (SameIgnoringAsciiCase(name, "utf-8")) return WireEncoding::kUtf8;
  if (SameIgnoringAsciiCase(name, "cp1251")) return WireEncoding::kCp1251;
  if (SameIgnoringAsciiCase(name, "koi8-r")) return WireEncoding::kKoi8r;
  return std::nullopt;
}

std::string WireToUtf8(std::string_view bytes, WireEncoding encoding) {
  switch (encoding) {
    case WireEncoding::kUtf8:
      return IsWellFormedUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    case WireEncoding::kCp1251:
      return Cp1251ToUtf8(bytes);
    case WireEncoding::kKoi8r:
      return Cp1251ToUtf8(Koi8rToCp1251(bytes));
  }
  return std::string(bytes);
}

std::string Utf8ToWire(std::string_view utf8, WireEncoding encoding) {
  switch (encoding) {
    case WireEncoding::kUtf8:
      return std::string(utf8);
    case WireEncoding::kCp1251:
      return Utf8ToCp1251(utf8);
    case WireEncoding::kKoi8r:
      return Cp1251ToKoi8r(Utf8ToCp1251(utf8));
  }
  return std::string(utf8);
}

std::vector<std::string> SplitToFit(std::string_view text, std::size_t max_bytes,
                                    WireEncoding encoding) {
  std::vector<std::string> pieces;
  if (max_bytes == 0) max_bytes = 1;
  while (!text.empty()) {
    if (text.size() <= max_bytes) {
      pieces.emplace_back(text);
      break;
    }
    // A blank right after the room counts: the piece before it fits whole.
    std::size_t cut = text.rfind(' ', max_bytes);
    while (cut != std::string_view::npos && cut > 0 && text[cut - 1] == ' ') --cut;
    if (cut == std::string_view::npos || cut == 0) cut = WholeCharacters(text, max_bytes, encoding);
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    const std::size_t next = text.find_first_not_of(' ');
    text = next == std::string_view::npos ? std::string_view() : text.substr(next);
  }
  return pieces;
}

}  // namespace besedka::irc
