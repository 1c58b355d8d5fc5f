/*
 * Feeds raw bytes to the splitter in awkward pieces and checks the lines that come out, with empty
 * ones dropped.
 */
#include "irc_adapter/line_buffer.h"

#include <gtest/gtest.h>

namespace besedka::irc {
namespace {

TEST(LineBufferTest, LinesEndAtLfCrLfOrCrAndMayArriveInAnyPieces) {
  LineBuffer buffer;
  std::vector<std::string> lines;
  buffer.Feed("PING :a\r", lines);
  // This LF belongs to the CR that ended the last piece; the pair must not give an empty line.
  buffer.Feed("\nPRIVMSG x :b", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"PING :a"});
  buffer.Feed("c\nNOTICE y :d\r\n\r\n", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"PING :a", "PRIVMSG x :bc", "NOTICE y :d"}));
}

TEST(LineBufferTest, AnOverlongLineIsCutAndTheNextLineIsWhole) {
  LineBuffer buffer;
  std::vector<std::string> lines;
  const std::string huge(10000, 'a');
  buffer.Feed("PRIVMSG x :" + huge.substr(0, 5000), lines);
  // The rest of the overlong line must be dropped up to its end, not returned as a line.
  buffer.Feed(huge.substr(5000) + "\r\nPRIVMSG x :after\r\n", lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), LineBuffer::kMaxLine);
  EXPECT_EQ(lines[0].rfind("PRIVMSG x :aaa", 0), 0u);
  EXPECT_EQ(lines[1], "PRIVMSG x :after");
}

}  // namespace
}  // namespace besedka::irc
