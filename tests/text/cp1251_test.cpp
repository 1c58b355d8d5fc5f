// Tests of the Windows-1251 and Windows-1252 tables and the UTF-8 conversion.
#include "text/cp1251.h"
#include "text/text_encodings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace besedka {
namespace {

TEST(Cp1251Test, EveryByteRoundTripsThroughUnicodeAndUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToCp1251(Cp1251ToUnicode(byte))), byte) << b;
    all.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251Test, CodePointsTakeOneByteEachAndTheCodePageTellsWhatItHolds) {
  EXPECT_EQ(CodePointsToCp1251(U"Ёж"), "\xA8\xE6");
  EXPECT_EQ(CodePointsToCp1251(U"a\U0001F600b中\uFFFD"), "a?b??");
  for (const char32_t held : {U'a', U'?', U'Ж', U'ё', U'№', U'\u0098', U'\u00A0'}) {
    EXPECT_TRUE(HasCp1251Form(held)) << static_cast<unsigned>(held);
  }
  for (const char32_t lacked : {U'中', U'\U0001F600', U'\uFFFD', U'\u0081', U'é'}) {
    EXPECT_FALSE(HasCp1251Form(lacked)) << static_cast<unsigned>(lacked);
  }
}

TEST(Cp1251Test, NamedCharacters) {
  struct Case {
    unsigned char byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0x41, U'A'},       {0xC0, U'А'},       {0xDF, U'Я'},      {0xE0, U'а'},
      {0xFF, U'я'},       {0xA8, U'Ё'},       {0xB8, U'ё'},      {0x80, U'Ђ'},
      {0x81, U'Ѓ'},       {0xA1, U'Ў'},       {0xA2, U'ў'},      {0xA5, U'Ґ'},
      {0xB4, U'ґ'},       {0xAA, U'Є'},       {0xBA, U'є'},      {0xAF, U'Ї'},
      {0xBF, U'ї'},       {0xB2, U'І'},       {0xB3, U'і'},      {0x88, U'€'},
      {0x82, U'‚'},       {0x84, U'„'},       {0x85, U'…'},      {0x91, U'‘'},
      {0x92, U'’'},       {0x93, U'“'},       {0x94, U'”'},      {0x95, U'•'},
      {0x96, U'–'},       {0x97, U'—'},       {0x99, U'™'},      {0xA0, U'\u00A0'},
      {0xAB, U'«'},       {0xBB, U'»'},       {0xB9, U'№'},      {0xAD, U'\u00AD'},
      {0xB0, U'°'},       {0xB1, U'±'},       {0xA7, U'§'},      {0x98, U'\u0098'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251ToUnicode(c.byte), c.code_point) << int{c.byte};
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToCp1251(c.code_point)), c.byte) << int{c.byte};
  }
}

TEST(Cp1251Test, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  const char32_t outside[] = {
      U'é',      U'ß',       U'₽',  // Latin letters, the rouble sign
      U'\u0301',                    // combining acute accent
      U'\u0081', U'\u009F',         // C1 controls other than U+0098
      U'\uFEFF', U'\uFFFD', U'\uFFFF',
      U'😀',     U'\U0010FFFF', char32_t{0x110000}, char32_t{0xFFFFFFFF},
  };
  for (char32_t cp : outside) EXPECT_EQ(UnicodeToCp1251(cp), '?') << static_cast<std::uint32_t>(cp);
}

TEST(Cp1251Test, Utf8ConversionOfText) {
  EXPECT_EQ(Utf8ToCp1251("Привет, мир!"), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!");
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xEB\xEA\xE0 \xB9" "5 \x97 \xAB\xE4\xE0\xBB"), "Ёлка №5 — «да»");
  // Characters without a Windows-1251 form: one '?' each, however many
  // UTF-8 bytes they take.
  EXPECT_EQ(Utf8ToCp1251("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp1251("cafe\u0301 caf\u00E9"), "cafe? caf?");
  EXPECT_EQ(Utf8ToCp1251(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Utf8ToCp1251(""), "");
}

TEST(Cp1251Test, MalformedUtf8GivesOneQuestionMarkPerBadSequence) {
  struct Case {
    std::string_view utf8;
    std::string_view expected;
  };
  const Case cases[] = {
      {"\x80", "?"},                      // lone continuation byte
      {"\xBF\x80x", "??x"},               // two of them
      {"\xC3", "?"},                      // cut off at the end
      {"a\xE2\x82", "a?"},                // three-byte form cut off
      {"\xE2\x82x", "?x"},                // ... and followed by ASCII
      {"\xF0\x9F\x98", "?"},              // four-byte form cut off
      {"\xC3(", "?("},                    // bad continuation
      {"\xC0\xAF", "??"},                 // overlong '/': C0 never leads
      {"\xE0\x80\xAF", "???"},            // overlong three-byte form
      {"\xF0\x80\x80\xAF", "????"},       // overlong four-byte form
      {"\xED\xA0\x80", "???"},            // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},       // past U+10FFFF
      {"\xF5\x80", "??"},                 // byte that never leads
      {"\xFE\xFF", "??"},
      {"\xD0\x9F\xD0", "\xCF?"},          // good character, then a cut one
      {"\xE2\x80\x94\xE2", "\x97?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.expected) << ::testing::PrintToString(std::string(c.utf8));
  }
}

// One character at a time, as a report of what a line holds takes it apart.
TEST(Utf8CharacterTest, CodePointAndLengthOrNothing) {
  const struct {
    std::string_view text;
    char32_t code_point;
    std::size_t length;
  } cases[] = {
      {"a", U'a', 1},
      {"\xD0\x81x", U'Ё', 2},
      {"\xE2\x80\x94", U'—', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"", 0, 0},
      {"\xD0", 0, 0},              // cut short
      {"\xC0\x80", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\x81", 0, 0},              // a continuation byte alone
  };
  for (const auto& c : cases) {
    const Utf8Character decoded = DecodeUtf8Character(c.text);
    EXPECT_EQ(decoded.length, c.length) << ::testing::PrintToString(std::string(c.text));
    EXPECT_EQ(decoded.code_point, c.code_point) << ::testing::PrintToString(std::string(c.text));
  }
}

// UTF-16 in pieces split anywhere, into Windows-1251 and into UTF-8: the
// two outputs of one decoder agree character for character.
TEST(Utf16DecoderTest, WindowsAndUtf8OutputsOfEveryPiece) {
  const struct {
    std::string_view little_endian;
    std::string_view cp1251;
    std::string_view utf8;
  } cases[] = {
      {std::string_view("\x1F\x04\x40\x04", 4), "\xCF\xF0", "Пр"},
      {std::string_view("\x3D\xD8\x00\xDE!\x00", 6), "?!", "\U0001F600!"},  // a pair
      {std::string_view("\x3D\xD8!\x00", 4), "?!", "\uFFFD!"},    // a high half alone
      {std::string_view("\x00\xDE!\x00", 4), "?!", "\uFFFD!"},    // a low half alone
      {std::string_view("\xE9\x00", 2), "?", "é"},                  // not in Windows-1251
      {std::string_view("a\x00" "b", 3), "a?", "a\uFFFD"},             // a lone last byte
      {std::string_view("\x3D\xD8", 2), "?", "\uFFFD"},            // a pair cut at the end
  };
  for (const auto& c : cases) {
    for (std::size_t split = 0; split <= c.little_endian.size(); ++split) {
      Utf16Decoder to_windows(Utf16Decoder::ByteOrder::kLittleEndian);
      Utf16Decoder to_utf8(Utf16Decoder::ByteOrder::kLittleEndian);
      std::string windows, utf8;
      for (std::string_view piece : {c.little_endian.substr(0, split), c.little_endian.substr(split)}) {
        to_windows.Decode(piece, windows);
        to_utf8.DecodeToUtf8(piece, utf8);
      }
      to_windows.Finish(windows);
      to_utf8.FinishUtf8(utf8);
      EXPECT_EQ(windows, c.cp1251) << c.utf8 << " split at " << split;
      EXPECT_EQ(utf8, c.utf8) << " split at " << split;
    }
  }
}

TEST(Cp1252Test, Table) {
  struct Case {
    unsigned char byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0x41, U'A'},  {0x80, U'€'},      {0x85, U'…'},      {0x8A, U'Š'},
      {0x93, U'“'},  {0x97, U'—'},      {0x98, U'˜'},      {0x9F, U'Ÿ'},
      {0xA0, 0xA0},  {0xC0, U'À'},      {0xE9, U'é'},      {0xFF, U'ÿ'},
      {0x81, 0x81},  {0x8D, 0x8D},      {0x8F, 0x8F},      {0x90, 0x90},
      {0x9D, 0x9D},  // undefined bytes keep their value
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1252ToUnicode(c.byte), c.code_point) << int{c.byte};
}

}  // namespace
}  // namespace besedka
