// UTF-8 and UTF-16 into Windows-1251, and the UTF-8 test.
#include "text/text_encodings.h"

#include <cstring>

#include "text/cp1251.h"

namespace besedka {
namespace {

// What a byte that starts a UTF-8 character tells: how many bytes the
// character has (0: the byte starts none), the bits of the code point it
// holds, and the range its second byte must fall in, which rules out
// overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
  int length = 0;
  char32_t bits = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

Lead ReadLead(unsigned char byte) {
  Lead lead;
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead.length = 2;
    lead.bits = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    lead.length = 3;
    lead.bits = byte & 0x0F;
    if (byte == 0xE0) lead.low = 0xA0;
    if (byte == 0xED) lead.high = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    lead.length = 4;
    lead.bits = byte & 0x07;
    if (byte == 0xF0) lead.low = 0x90;
    if (byte == 0xF4) lead.high = 0x8F;
  }
  return lead;
}

// The end of the ASCII bytes from p on, eight looked at at once.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::u32string Utf8CodePoints(std::string_view utf8) {
  std::u32string code_points;
  code_points.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Character decoded = DecodeUtf8Character(utf8);
    code_points.push_back(decoded.length > 0 ? decoded.code_point : U'\uFFFD');
    utf8.remove_prefix(decoded.length > 0 ? decoded.length : 1);
  }
  return code_points;
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

Utf8Character DecodeUtf8Character(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) < 0x80) return {byte(0), 1};
  const Lead lead = ReadLead(byte(0));
  const auto length = static_cast<std::size_t>(lead.length);
  if (length == 0 || length > text.size()) return {};
  char32_t code_point = lead.bits;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF)) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length};
}

bool IsWellFormedUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character character = DecodeUtf8Character(text);
    if (character.length == 0) return false;
    text.remove_prefix(character.length);
  }
  return true;
}

void Utf8Decoder::Decode(std::string_view piece, std::string& out) {
  // At most one byte for each byte read, and a '?' for a character that
  // an earlier piece began.
  const std::size_t start = out.size();
  out.resize(start + piece.size() + 1);
  char* w = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* const end = p + piece.size();
  while (p < end) {
    if (missing_ == 0) {
      if (*p < 0x80) {
        const unsigned char* const ascii_end = SkipAscii(p, end);
        std::memcpy(w, p, static_cast<std::size_t>(ascii_end - p));
        w += ascii_end - p;
        p = ascii_end;
        continue;
      }
      // Two-byte characters, all of Cyrillic, in one step.
      if (*p >= 0xC2 && *p <= 0xDF && end - p >= 2 && IsContinuation(p[1])) {
        *w++ = UnicodeToCp1251(static_cast<char32_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F)));
        p += 2;
        continue;
      }
      const Lead lead = ReadLead(*p++);
      if (lead.length == 0) {  // a continuation byte, or a byte that never leads
        *w++ = '?';
        continue;
      }
      code_point_ = lead.bits;
      missing_ = lead.length - 1;
      low_ = lead.low;
      high_ = lead.high;
      continue;
    }
    if (*p < low_ || *p > high_) {
      // The character breaks off here; the byte is read afresh.
      *w++ = '?';
      missing_ = 0;
      continue;
    }
    code_point_ = (code_point_ << 6) | (*p++ & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (--missing_ == 0) *w++ = UnicodeToCp1251(code_point_);
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}

void Utf8Decoder::Finish(std::string& out) {
  if (missing_ > 0) out += '?';
  missing_ = 0;
}

template <typename Emit>
void Utf16Decoder::CodePoints(std::string_view piece, Emit&& emit) {
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    if (odd_byte_ < 0) {
      odd_byte_ = byte;
      continue;
    }
    const auto first = static_cast<char16_t>(odd_byte_);
    odd_byte_ = -1;
    const char16_t unit = order_ == ByteOrder::kLittleEndian
                              ? static_cast<char16_t>(first | byte << 8)
                              : static_cast<char16_t>(first << 8 | byte);
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high_ != 0) {
      if (low) {
        emit(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        continue;
      }
      emit(0xFFFD);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      emit(low ? char32_t{0xFFFD} : char32_t{unit});
    }
  }
}

template <typename Emit>
void Utf16Decoder::End(Emit&& emit) {
  if (high_ != 0) emit(0xFFFD);
  if (odd_byte_ >= 0) emit(0xFFFD);
  odd_byte_ = -1;
  high_ = 0;
}

void Utf16Decoder::Decode(std::string_view piece, std::string& out) {
  CodePoints(piece, [&out](char32_t code_point) { out += UnicodeToCp1251(code_point); });
}

void Utf16Decoder::Finish(std::string& out) {
  End([&out](char32_t code_point) { out += UnicodeToCp1251(code_point); });
}

void Utf16Decoder::DecodeToUtf8(std::string_view piece, std::string& out) {
  CodePoints(piece, [&out](char32_t code_point) { AppendUtf8(code_point, out); });
}

void Utf16Decoder::FinishUtf8(std::string& out) {
  End([&out](char32_t code_point) { AppendUtf8(code_point, out); });
}

void Utf8Detector::Feed(std::string_view piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* const end = p + piece.size();
  // The state in locals, so that the loop keeps it in registers.
  bool after_multibyte = after_multibyte_;
  bool evident = evident_;
  while (p < end) {
    if (missing_ == 0) {
      if (*p < 0x80) {
        after_multibyte = false;
        p = SkipAscii(p, end);
        continue;
      }
      // Two-byte characters, all of Cyrillic, in one step.
      if (*p >= 0xC2 && *p <= 0xDF && end - p >= 2 && IsContinuation(p[1])) {
        evident |= after_multibyte;
        after_multibyte = true;
        p += 2;
        continue;
      }
      const Lead lead = ReadLead(*p++);
      if (lead.length == 0) {
        failed_ = true;
        break;
      }
      missing_ = lead.length - 1;
      low_ = lead.low;
      high_ = lead.high;
      continue;
    }
    if (*p < low_ || *p > high_) {
      failed_ = true;
      break;
    }
    ++p;
    low_ = 0x80;
    high_ = 0xBF;
    if (--missing_ == 0) {
      evident |= after_multibyte;
      after_multibyte = true;
    }
  }
  after_multibyte_ = after_multibyte;
  evident_ = evident;
}

}  // namespace besedka
