// The tokens of Rich Text: the one place where the reader tells text,
// escapes, control words and symbols apart, for every way it reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rich_text/rich_text_keywords.h"

namespace besedka::rich_text {

enum class TokenKind : std::uint8_t {
  kCut,         // none yet: the bytes end inside it, and more may follow
  kText,        // bytes that each stand for a character of their own
  kLineBreaks,  // raw CR and LF bytes, which are no text
  kHex,         // \'hh
  kOpen,        // {
  kClose,       // }
  kWord,        // a control word, its parameter and the blank that ends it
  kSymbol,      // a backslash and the one byte after it
};

constexpr bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of each byte as a hex digit, 0xFF where it is none.
inline constexpr std::array<std::uint8_t, 256> kHexDigit = [] {
  std::array<std::uint8_t, 256> table{};
  for (auto& value : table) value = 0xFF;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// Bytes that stand for a character of their own: everything except the
// three characters Rich Text reserves and the line breaks, which it ignores.
// Bytes from 0x80 up are characters of the current code page.
inline constexpr std::array<bool, 256> kTextByte = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  table['\\'] = table['{'] = table['}'] = table['\r'] = table['\n'] = false;
  return table;
}();

// A control word's parameter: the digits at p, of which there is at least
// one, negated when negative is set, clamped to 32 bits; p is moved past
// every digit.
inline std::int32_t ReadParameter(const unsigned char*& p, const unsigned char* end,
                                  bool negative) {
  // Up to nine digits, as control words have them, fit without a care. The
  // bound lets the compiler unroll the loop: each digit is then loaded on
  // its own, and the end of the number is a branch of its own place.
  constexpr std::size_t kFewDigits = 9;
  const std::size_t available = std::min(static_cast<std::size_t>(end - p), kFewDigits);
  std::uint32_t value = 0;
  std::size_t count = 0;
  for (unsigned digit; count < available && (digit = p[count] - static_cast<unsigned>('0')) <= 9;
       ++count) {
    value = value * 10 + digit;
  }
  const unsigned char* const first = p;
  p += count;
  if (count < kFewDigits || p == end || !IsDigit(*p)) {
    return negative ? -static_cast<std::int32_t>(value) : static_cast<std::int32_t>(value);
  }
  // Every digit belongs to the word; an absurd value is clamped.
  while (p < end && IsDigit(*p)) ++p;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (const unsigned char* q = first; q < p; ++q)
    magnitude = std::min(magnitude * 10 + (*q - '0'), kLimit);
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, kLimit - 1));
}

// Reads the token that starts at p, before end, and tells it to handler,
// which has these, one called for each token:
//
//   void Text(const unsigned char* begin, const unsigned char* end);
//       bytes that each stand for a character of their own
//   void LineBreaks();           raw CR and LF bytes, which are no text
//   void Hex(std::int32_t byte); \'hh; -1 when no hex digit followed \'
//   void Open();                 {
//   void Close();                }
//   void Word(rich_text::Word word, bool has_parameter, std::int32_t parameter);
//       a control word, its parameter (0 without one, clamped to 32 bits)
//       and the blank that ends it
//   void Symbol(std::int32_t c); a backslash and the byte after it; -1 for
//       a backslash that ends the document
//
// Gives where the next token starts. A text run or a run of line breaks
// goes as far as the bytes do. When final is false more bytes may follow
// end, and a token that end may cut (a control word, its parameter and the
// blank after them, \ or \' or \'h at end) is not read: the result is
// nullptr and the handler hears nothing. When final is true every token is
// read whole.
//
// Always inline, with the handler: the reader's loops call it for nearly
// every token of a document, and each kind of token then goes straight to
// the code that takes it.
template <typename Handler>
[[gnu::always_inline]] inline const unsigned char* ReadToken(const unsigned char* p,
                                                             const unsigned char* end, bool final,
                                                             Handler& handler) {
  const unsigned char* const begin = p;
  const unsigned char c = *p;
  if (kTextByte[c]) {
    do ++p;
    while (p < end && kTextByte[*p]);
    handler.Text(begin, p);
    return p;
  }
  if (c == '{') {
    handler.Open();
    return p + 1;
  }
  if (c == '}') {
    handler.Close();
    return p + 1;
  }
  if (c != '\\') {
    do ++p;
    while (p < end && (*p == '\r' || *p == '\n'));
    handler.LineBreaks();
    return p;
  }
  if (++p == end) {
    if (!final) return nullptr;
    handler.Symbol(-1);
    return p;
  }
  if (*p == '\'') {
    // Two hex digits, or the one there is, or none.
    std::int32_t value = -1;
    if (++p == end && !final) return nullptr;
    if (p < end && kHexDigit[*p] < 16) {
      if (p + 1 == end && !final) return nullptr;
      value = kHexDigit[*p++];
      if (p < end && kHexDigit[*p] < 16) value = value * 16 + kHexDigit[*p++];
    }
    handler.Hex(value);
    return p;
  }
  if (!IsLetter(*p)) {
    handler.Symbol(*p);
    return p + 1;
  }
  // \par, which ends every paragraph, and \uN, which some programs write
  // for every character, are told here in one step, and not by the table.
  rich_text::Word word;
  if (*p == 'u' && p + 1 < end && (IsDigit(p[1]) || p[1] == '-')) {
    word = rich_text::Word::kU;
    ++p;
  } else if (end - p >= 3 && p[0] == 'p' && p[1] == 'a' && p[2] == 'r' &&
             (end - p == 3 || !IsLetter(p[3]))) {
    if (end - p == 3 && !final) return nullptr;
    word = rich_text::Word::kPar;
    p += 3;
  } else {
    const unsigned char* const name = p;
    while (p < end && IsLetter(*p)) ++p;
    if (p == end && !final) return nullptr;
    word = rich_text::LookUpWord(
        std::string_view(reinterpret_cast<const char*>(name), static_cast<std::size_t>(p - name)));
  }
  const unsigned char* after = p;  // where the word ends without a number
  const bool negative = p < end && *p == '-';
  if (negative && ++p == end && !final) return nullptr;
  std::int32_t parameter = 0;
  bool has_parameter = false;
  if (p < end && IsDigit(*p)) {
    parameter = ReadParameter(p, end, negative);
    if (p == end && !final) return nullptr;
    has_parameter = true;
    after = p;
  }
  p = after;
  if (p < end && *p == ' ') ++p;  // the delimiter belongs to the word
  handler.Word(word, has_parameter, parameter);
  return p;
}

// A token as a value, for code that looks at it before deciding what to do.
struct Token {
  TokenKind kind = TokenKind::kCut;
  std::int32_t value = 0;  // the byte, the symbol or the parameter
  rich_text::Word word = rich_text::Word::kUnknown;
  bool has_parameter = false;
  const unsigned char* end = nullptr;  // where the next token starts
};

// A handler for ReadToken that keeps what it is told as a Token (all but
// the end, which ReadToken gives).
struct TokenRecorder {
  Token token;

  void Text(const unsigned char*, const unsigned char*) { token.kind = TokenKind::kText; }
  void LineBreaks() { token.kind = TokenKind::kLineBreaks; }
  void Hex(std::int32_t value) {
    token.kind = TokenKind::kHex;
    token.value = value;
  }
  void Open() { token.kind = TokenKind::kOpen; }
  void Close() { token.kind = TokenKind::kClose; }
  void Word(rich_text::Word word, bool has_parameter, std::int32_t parameter) {
    token.kind = TokenKind::kWord;
    token.word = word;
    token.has_parameter = has_parameter;
    token.value = parameter;
  }
  void Symbol(std::int32_t c) {
    token.kind = TokenKind::kSymbol;
    token.value = c;
  }
};

// The token at p as a value; kind kCut when the end cuts it.
inline Token ReadToken(const unsigned char* p, const unsigned char* end, bool final) {
  TokenRecorder recorder;
  recorder.token.end = ReadToken(p, end, final, recorder);
  if (recorder.token.end == nullptr) recorder.token.kind = TokenKind::kCut;
  return recorder.token;
}

// A token cut by the end of a piece is kept until the next piece ends it;
// the only one that can be longer than this is a control word with an
// absurdly long name or number.
constexpr std::size_t kLongestCutToken = 64;

// Makes a cut control word (backslash, letters, perhaps '-' and digits)
// longer than kLongestCutToken into one of bounded length that means the
// same once the rest of it has come: the letters past those that could
// still make a known word are dropped, and a number of more than ten digits
// becomes one that is clamped the same way.
void ShortenCutControlWord(std::string& word);

}  // namespace besedka::rich_text
