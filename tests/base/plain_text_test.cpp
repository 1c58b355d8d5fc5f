// Tests of splitting plain text into lines.
#include "base/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace besedka {
namespace {

using Lines = std::vector<std::string>;

TEST(PlainTextTest, LineEnds) {
  struct Case {
    std::string_view content;
    Lines expected;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    EXPECT_EQ(SplitPlainText(c.content), c.expected)
        << ::testing::PrintToString(std::string(c.content));
  }
}

TEST(PlainTextTest, BytesOtherThanLineEndsAreKept) {
  const std::string line("  \t\x00\x98\xFF{\\}  ", 12);
  EXPECT_EQ(SplitPlainText(line + "\r\n" + line), (Lines{line, line}));
}

}  // namespace
}  // namespace besedka
