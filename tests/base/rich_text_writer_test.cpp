// Tests of writing lines as Rich Text, and of reading them back unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/rich_text.h"
#include "cp1251_literals.h"

namespace besedka {
namespace {

using Lines = std::vector<std::string>;
using testing::W;
using testing::operator""_w;

TEST(RichTextWriterTest, WritesOneWindows1251DocumentWithAParagraphPerLine) {
  EXPECT_EQ(WriteRichText(W({"Привет, мир!", " {a}\\b "})),
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
            "{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs16\r\n"
            "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0!\\par\r\n"
            " \\{a\\}\\\\b \\par\r\n"
            "}\r\n");
}

TEST(RichTextWriterTest, NoLinesGiveAnEmptyDocument) {
  const std::string rtf = WriteRichText({});
  EXPECT_TRUE(IsRichText(rtf));
  EXPECT_EQ(ReadRichTextLines(rtf), Lines{});
}

TEST(RichTextWriterTest, OutputIsSevenBitWithLineBreaksOnlyAfterParagraphMarks) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') every_byte.push_back(static_cast<char>(b));
  }
  const std::string rtf = WriteRichText({every_byte, every_byte});
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const auto c = static_cast<unsigned char>(rtf[i]);
    EXPECT_LT(c, 0x7F) << i;
    if (c < 0x20) {
      ASSERT_TRUE(c == '\r' || c == '\n') << i;
      if (c == '\r') {
        EXPECT_EQ(rtf.substr(i + 1, 1), "\n");
      }
    }
  }
  EXPECT_EQ(ReadRichTextLines(rtf), (Lines{every_byte, every_byte}));
}

TEST(RichTextWriterTest, TrickyLinesComeBackUnchanged) {
  const Lines lines = {
      "",
      " ",
      "   leading blanks",
      "trailing blanks   ",
      "\tleading tab",
      "123 digits after a paragraph mark",
      "-5 a sign and digits",
      "\\par written as text",
      "\\'e0 and \\u1055? as text",
      "{\\rtf1 a nested document}",
      "}{",
      "\\",
      std::string("\0nul\x7F\x01\x1F", 8),
      "\x98\xA0\xAD\xFF\x80",
      "?",
      "ПРИВЕТ.^Привет.;Здравствуй.;"_w,
      "",
  };
  EXPECT_EQ(ReadRichTextLines(WriteRichText(lines)), lines);
  // The same lines, each on its own as the first line after the header.
  for (const std::string& line : lines) {
    EXPECT_EQ(ReadRichTextLines(WriteRichText({line})), Lines{line}) << line;
  }
}

// Any lines of any bytes but CR and LF read back exactly as written.
TEST(RichTextWriterTest, RandomLinesRoundTrip) {
  std::mt19937 random(20240229);
  // Bytes the format treats specially come up far more often than chance
  // would bring them.
  static constexpr char kSpecial[] = "\\{}' \t\0\x7F\x80\x98\xA0\xFF?;^-0123456789abcdefu";
  const std::string special(kSpecial, sizeof(kSpecial) - 1);
  auto random_byte = [&]() -> char {
    for (;;) {
      char c;
      if (random() % 2 == 0) {
        c = special[random() % special.size()];
      } else {
        c = static_cast<char>(random() % 256);
      }
      if (c != '\r' && c != '\n') return c;
    }
  };
  for (int iteration = 0; iteration < 3000; ++iteration) {
    Lines lines(random() % 12);
    for (std::string& line : lines) {
      const int length = random() % 4 == 0 ? 0 : static_cast<int>(random() % 60);
      for (int i = 0; i < length; ++i) line.push_back(random_byte());
    }
    const Lines read = ReadRichTextLines(WriteRichText(lines));
    ASSERT_EQ(read, lines) << "iteration " << iteration;
  }
}

}  // namespace
}  // namespace besedka
