// Tests of splitting plain text into lines.
#include "base/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace besedka {
namespace {

using Lines = std::vector<std::string>;

struct Case {
  std::string_view content;
  Lines expected;
};
const Case kCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a\r\nb\r\nc", {"a", "b", "c"}},
    {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},  // the final break starts no line
    {"a\nb\nc\n", {"a", "b", "c"}},
    {"a\rb\rc\r", {"a", "b", "c"}},
    {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"a\r\n\r\n", {"a", ""}},  // a second final break: an empty last line
    {"a\n\n", {"a", ""}},
    {"a\r\r", {"a", ""}},
    {"\r\n", {""}},
    {"\n", {""}},
    {"\r", {""}},
    {"\n\n", {"", ""}},
    {"\r\n\r\n\r\n", {"", "", ""}},
    {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
    {"a\r\rb", {"a", "", "b"}},
    {"a\r\n\nb", {"a", "", "b"}},
    {"\nb", {"", "b"}},
};

TEST(PlainTextTest, LineEnds) {
  for (const Case& c : kCases) {
    EXPECT_EQ(SplitPlainText(c.content), c.expected)
        << ::testing::PrintToString(std::string(c.content));
  }
}

TEST(PlainTextTest, BytesOtherThanLineEndsAreKept) {
  const std::string line("  \t\x00\x98\xFF{\\}  ", 12);
  EXPECT_EQ(SplitPlainText(line + "\r\n" + line), (Lines{line, line}));
}

Lines ReadInPieces(std::string_view content, const std::vector<std::size_t>& cuts) {
  LineCollector collector;
  PlainTextReader reader(collector);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    reader.Feed(content.substr(from, cut - from));
    from = cut;
  }
  reader.Feed(content.substr(from));
  reader.Finish();
  return collector.lines;
}

// A line or a CR LF pair split between two pieces, or content arriving a
// byte at a time, gives the lines of the whole.
TEST(PlainTextTest, PiecesSplitAnywhereGiveTheSameLines) {
  for (const Case& c : kCases) {
    const std::string shown = ::testing::PrintToString(std::string(c.content));
    for (std::size_t cut = 0; cut <= c.content.size(); ++cut) {
      EXPECT_EQ(ReadInPieces(c.content, {cut}), c.expected) << shown << " cut at " << cut;
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < c.content.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(ReadInPieces(c.content, every_byte), c.expected) << shown << " byte by byte";
  }
}

}  // namespace
}  // namespace besedka
