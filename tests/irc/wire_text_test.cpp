#include "irc/wire_text.h"

#include <gtest/gtest.h>

#include "text/text_encodings.h"

namespace besedka::irc {
namespace {

// "Привет" in the three encodings of the wire.
constexpr std::string_view kUtf8 = "Привет";
constexpr std::string_view kCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
constexpr std::string_view kKoi8r = "\xF0\xD2\xC9\xD7\xC5\xD4";

TEST(WireTextTest, EachEncodingReadsAndWritesRussian) {
  struct Case {
    WireEncoding encoding;
    std::string_view wire;
  };
  for (const Case& c : {Case{WireEncoding::kUtf8, kUtf8}, Case{WireEncoding::kCp1251, kCp1251},
                        Case{WireEncoding::kKoi8r, kKoi8r}}) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    EXPECT_EQ(WireToUtf8(c.wire, c.encoding), kUtf8);
    EXPECT_EQ(Utf8ToWire(kUtf8, c.encoding), c.wire);
    EXPECT_EQ(WireToUtf8("ok 1", c.encoding), "ok 1");
  }
}

TEST(WireTextTest, Utf8WireTakesWindows1251LinesAsRussianClientsSendThem) {
  EXPECT_EQ(WireToUtf8(kCp1251, WireEncoding::kUtf8), kUtf8);
  // A line cut inside a character is not UTF-8 either.
  const std::string cut(kUtf8.substr(0, 3));
  EXPECT_EQ(WireToUtf8(cut, WireEncoding::kUtf8), "РџС");  // each byte as Windows-1251
}

TEST(WireTextTest, CharactersTheEncodingLacksBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToWire("日本", WireEncoding::kCp1251), "??");
  EXPECT_EQ(Utf8ToWire("ё№", WireEncoding::kKoi8r), "\xA3?");  // KOI8-R has ё, not №
}

TEST(WireTextTest, EncodingNamesOfTheSettings) {
  EXPECT_EQ(WireEncodingNamed("utf-8"), WireEncoding::kUtf8);
  EXPECT_EQ(WireEncodingNamed("UTF-8"), WireEncoding::kUtf8);
  EXPECT_EQ(WireEncodingNamed("cp1251"), WireEncoding::kCp1251);
  EXPECT_EQ(WireEncodingNamed("koi8-r"), WireEncoding::kKoi8r);
  EXPECT_FALSE(WireEncodingNamed("latin1"));
  EXPECT_FALSE(WireEncodingNamed(""));
}

TEST(WireTextTest, LongTextIsCutAtBlanksAndNeverInsideACharacter) {
  EXPECT_EQ(SplitToFit("", 10, WireEncoding::kUtf8), std::vector<std::string>{});
  EXPECT_EQ(SplitToFit("short", 10, WireEncoding::kUtf8), std::vector<std::string>{"short"});
  EXPECT_EQ(SplitToFit("aaa bbb ccc", 7, WireEncoding::kUtf8),
            (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(SplitToFit("aaa   bbb", 4, WireEncoding::kCp1251),
            (std::vector<std::string>{"aaa", "bbb"}));
  // A word longer than a piece: cut between characters. "Привет" is 12 bytes.
  const auto word = SplitToFit(kUtf8, 5, WireEncoding::kUtf8);
  EXPECT_EQ(word, (std::vector<std::string>{"Пр", "ив", "ет"}));
  EXPECT_EQ(SplitToFit(kCp1251, 4, WireEncoding::kCp1251),
            (std::vector<std::string>{"\xCF\xF0\xE8\xE2", "\xE5\xF2"}));

  // Every room from 1 to past the text: pieces fit, are whole UTF-8, and
  // put together give back the words.
  const std::string text = "Съешь же ещё этих мягких французских булок, да выпей чаю";
  for (std::size_t room = 1; room <= text.size() + 1; ++room) {
    SCOPED_TRACE(room);
    const auto pieces = SplitToFit(text, room, WireEncoding::kUtf8);
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), std::max<std::size_t>(room, 2));
      EXPECT_FALSE(piece.empty());
      joined += piece;
    }
    for (const std::string& piece : pieces) EXPECT_TRUE(IsWellFormedUtf8(piece)) << piece;
    std::string without_blanks;
    for (char c : text) {
      if (c != ' ') without_blanks += c;
    }
    std::erase(joined, ' ');
    EXPECT_EQ(joined, without_blanks);
  }
}

}  // namespace
}  // namespace besedka::irc
