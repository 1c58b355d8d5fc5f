// Windows-1251 and Windows-1252 tables, and UTF-8 conversion of program text.
#include "text/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text/text_encodings.h"

namespace besedka {
namespace {

// Code points of the Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are the
// Russian letters U+0410..U+044F in order. 0x98 is undefined in the code page
// and kept as U+0098.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Code points of the Windows-1252 bytes 0x80..0x9F; 0xA0..0xFF are Latin-1.
// Undefined bytes keep the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252C1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Reverse table for the whole Basic Multilingual Plane: the Windows-1251 byte
// of each code point, '?' where there is none. Built once; 64 KiB.
class ReverseTable {
 public:
  ReverseTable() {
    bytes_.fill('?');
    for (int b = 0; b < 0x100; ++b) {
      bytes_[Cp1251ToUnicode(static_cast<unsigned char>(b))] =
          static_cast<char>(b);
    }
  }
  char Get(char16_t code_point) const { return bytes_[code_point]; }

 private:
  std::array<char, 0x10000> bytes_;
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kCp1251High[byte - 0x80];
}

char cp1251::FromOtherUnicode(char32_t code_point) {
  if (code_point > 0xFFFF) return '?';
  return Reverse().Get(static_cast<char16_t>(code_point));
}

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252C1[byte - 0x80];
  return byte;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendUtf8(Cp1251ToUnicode(static_cast<unsigned char>(c)), out);
  return out;
}

bool HasCp1251Form(char32_t code_point) {
  return Cp1251ToUnicode(static_cast<unsigned char>(UnicodeToCp1251(code_point))) == code_point;
}

std::string Cp1251Problem(std::string_view utf8) {
  struct Missing {
    char32_t code_point;
    std::string_view bytes;
  };
  std::vector<Missing> missing;
  bool malformed = false;
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Character decoded = DecodeUtf8Character(utf8.substr(at));
    if (decoded.length == 0) {
      malformed = true;
      ++at;
      continue;
    }
    const char32_t code_point = decoded.code_point;
    if (!HasCp1251Form(code_point) &&
        std::none_of(missing.begin(), missing.end(),
                     [&](const Missing& m) { return m.code_point == code_point; })) {
      missing.push_back({code_point, utf8.substr(at, decoded.length)});
    }
    at += decoded.length;
  }
  std::string problem;
  for (const Missing& m : missing) {
    if (!problem.empty()) problem += ", ";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(m.code_point));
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


std::string CodePointsToCp1251(std::u32string_view code_points) {
  std::string bytes;
  bytes.reserve(code_points.size());
  for (const char32_t c : code_points) bytes.push_back(UnicodeToCp1251(c));
  return bytes;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;  // Decode makes room for the whole at once
  Utf8Decoder decoder;
  decoder.Decode(utf8, out);
  decoder.Finish(out);
  return out;
}

}  // namespace besedka
