// Text in the encodings today's editors save, UTF-8 and UTF-16, turned into
// Windows-1251 as it arrives in pieces, and the test that tells UTF-8
// without a mark from Windows-1251.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace besedka {

// One UTF-8 character at the start of text: its code point and its length in
// bytes, or a length of 0 when the bytes there are not well-formed UTF-8
// (cut short, overlong, a surrogate, or past U+10FFFF).
struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8Character(std::string_view text);

// Whether the whole text is well-formed UTF-8, as DecodeUtf8Character takes it.
bool IsWellFormedUtf8(std::string_view text);

// The code points of UTF-8 text, such as a line a person typed; a byte that
// starts no well-formed UTF-8 character stands for U+FFFD, which
// CodePointsToCp1251 turns into "?".
std::u32string Utf8CodePoints(std::string_view utf8);

// Appends the UTF-8 form of a code point (at most U+10FFFF) to out.
void AppendUtf8(char32_t code_point, std::string& out);

// Decodes UTF-8 that arrives in pieces split anywhere into Windows-1251
// bytes. Well-formed UTF-8 only: no overlong forms, no surrogates, nothing
// past U+10FFFF. A character with no Windows-1251 form gives '?', and so
// does each malformed sequence: one '?' for its longest start that could
// have begun a valid character, so that a stray byte swallows none of the
// characters after it.
class Utf8Decoder {
 public:
  // Appends the Windows-1251 bytes of piece to out; the start of a
  // character that the piece's end cuts waits for the next piece.
  void Decode(std::string_view piece, std::string& out);
  // The text has ended: a character left unfinished gives '?'.
  void Finish(std::string& out);

 private:
  char32_t code_point_ = 0;
  int missing_ = 0;  // continuation bytes the character still needs
  // The range of the next continuation byte (the second byte of a
  // character has a narrower one for some lead bytes).
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

// Decodes UTF-16 in the given byte order, arriving in pieces split anywhere
// (between the two bytes of a unit, or between a surrogate pair), into
// Windows-1251 bytes or into UTF-8 (one decoder, one of the two for its
// whole text). Into Windows-1251, a character with no Windows-1251 form
// gives '?'; a surrogate pair, which always stands for one, gives a single
// '?', and so does a surrogate without its other half. Into UTF-8 every
// character is kept, and a surrogate without its other half gives U+FFFD.
class Utf16Decoder {
 public:
  enum class ByteOrder { kLittleEndian, kBigEndian };

  explicit Utf16Decoder(ByteOrder order) : order_(order) {}

  void Decode(std::string_view piece, std::string& out);
  // The text has ended: a lone last byte, or a high surrogate with nothing
  // after it, gives '?'.
  void Finish(std::string& out);

  void DecodeToUtf8(std::string_view piece, std::string& out);
  // The text has ended: a lone last byte, or a high surrogate with nothing
  // after it, gives U+FFFD.
  void FinishUtf8(std::string& out);

 private:
  // Gives emit the code point of every character completed by the piece,
  // U+FFFD for a surrogate without its other half.
  template <typename Emit>
  void CodePoints(std::string_view piece, Emit&& emit);
  template <typename Emit>
  void End(Emit&& emit);

  ByteOrder order_;
  int odd_byte_ = -1;  // the first byte of a unit cut by the piece's end
  char16_t high_ = 0;  // a high surrogate waiting for its other half
};

// Watches content that arrives in pieces and tells, at its end, whether it
// is UTF-8 as an editor saves it, not Windows-1251: valid UTF-8 (as
// Utf8Decoder takes it, and not cut inside a character at the end) in which
// two characters of two bytes or more stand side by side somewhere, as the
// letters of any Cyrillic word do. One such character alone, or several
// apart, are not enough: in Windows-1251 an uppercase Cyrillic letter
// followed by one of the bytes 0x80-0xBF (Ё, «, », —, №, …, a no-break
// space) is a valid two-byte character, and a lowercase letter followed by
// two of them a three-byte one, so "Я…" or "и…»" alone on a line must stay
// what they are. Real Russian text in Windows-1251 fails the test within
// its first word of two letters.
class Utf8Detector {
 public:
  void Feed(std::string_view piece);
  // Once true, the content is not UTF-8 whatever follows, and Feed need not
  // be called any more.
  bool Failed() const { return failed_; }
  // After the last piece: the content is UTF-8.
  bool IsUtf8() const { return !failed_ && missing_ == 0 && evident_; }

 private:
  int missing_ = 0;  // continuation bytes the character still needs
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  bool after_multibyte_ = false;  // the last character had two bytes or more
  bool evident_ = false;
  bool failed_ = false;
};

}  // namespace besedka
