// UTF-16 as the windows' toolkits hold text: code points and units, the
// Windows-1251 form, and UTF-8.
#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

#include "cp1251_literals.h"

namespace besedka {
namespace {

using test_support::operator""_w;

// "a", an emoji (a surrogate pair), "b", a lone high surrogate.
const std::u16string kMixed = u"a\U0001F600b" + std::u16string(1, char16_t{0xD800});

TEST(Utf16Test, CodePointsJoinPairsAndReplaceLoneHalves) {
  EXPECT_EQ(Utf16ToCodePoints(kMixed), (std::u32string{U'a', U'\U0001F600', U'b', U'\uFFFD'}));
  EXPECT_EQ(Utf16ToCodePoints(std::u16string(1, char16_t{0xDC00}) + u"x"), U"\uFFFDx");
  EXPECT_EQ(CodePointsToUtf16(U"a\U0001F600b"), u"a\U0001F600b");
  // What no UTF-16 carries becomes the replacement character.
  EXPECT_EQ(CodePointsToUtf16(std::u32string{0xD800, 0x110000, U'z'}), u"\uFFFD\uFFFDz");
}

TEST(Utf16Test, CaretsMapBetweenUnitsAndCodePoints) {
  const struct {
    std::size_t units;
    std::size_t code_points;
  } kBefore[] = {{0, 0}, {1, 1}, {2, 2} /* inside the pair: counted whole */, {3, 2},
                 {4, 3}, {5, 4}, {99, 4}};
  for (const auto& c : kBefore) {
    EXPECT_EQ(CodePointsBefore(kMixed, c.units), c.code_points) << c.units;
  }
  const struct {
    std::size_t code_points;
    std::size_t units;
  } kUnits[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {10, 5}};
  for (const auto& c : kUnits) EXPECT_EQ(UnitsBefore(kMixed, c.code_points), c.units) << c.code_points;
}

TEST(Utf16Test, Windows1251FormHasOneBytePerCodePoint) {
  const struct {
    std::u16string text;
    std::string bytes;
  } kCases[] = {
      {u"Привет, Ёжик! ё", "Привет, Ёжик! ё"_w},
      {u"«€—№»", "\xAB\x88\x97\xB9\xBB"},
      {u"a中b", "a?b"},
      {u"a\U0001F600b", "a?b"},
      {kMixed, "a?b?"},
      {u"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Utf16ToCp1251(c.text), c.bytes);

  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const std::u16string shown = Cp1251ToUtf16(every_byte);
  EXPECT_EQ(shown.size(), every_byte.size());
  EXPECT_EQ(Utf16ToCp1251(shown), every_byte);
}

TEST(Utf16Test, Utf8RoundTripsAndReplacesWhatIsMalformed) {
  for (const std::string text : {"", "Base\\Words.Dat", "Привет, ёлка!", "emoji 😀 и ё"}) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
  }
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(std::string("nul\0inside", 10))), std::string("nul\0inside", 10));
  EXPECT_EQ(Utf8ToUtf16("Жё😀"), u"\u0416\u0451\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, char16_t{0xD800}) + u"b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace besedka
