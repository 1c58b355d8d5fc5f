#include "irc/irc_message.h"

#include <gtest/gtest.h>

namespace besedka::irc {
namespace {

TEST(IrcMessageTest, ReadsTagsSourceCommandAndParameters) {
  const auto message = ParseLine(
      "@account=oleg;time=2027-01-03T10:00:00.000Z;flag;esc=a\\sb\\:c\\\\ "
      ":oleg!~o@host PRIVMSG #дача :besedka: привет, как ты?");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->Tag("account").value_or("-"), "oleg");
  EXPECT_EQ(message->Tag("flag").value_or("-"), "");
  EXPECT_EQ(message->Tag("esc").value_or("-"), "a b;c\\");
  EXPECT_FALSE(message->Tag("missing"));
  EXPECT_EQ(message->source, "oleg!~o@host");
  EXPECT_EQ(NickOf(message->source), "oleg");
  EXPECT_EQ(message->command, "PRIVMSG");
  ASSERT_EQ(message->params.size(), 2u);
  EXPECT_EQ(message->Param(0), "#дача");
  EXPECT_EQ(message->Param(1), "besedka: привет, как ты?");
  EXPECT_EQ(message->Param(2), "");
}

TEST(IrcMessageTest, LinesWithoutSourceOrTrailingAndLinesWithoutCommand) {
  struct Case {
    const char* line;
    bool parsed;
    const char* command;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {"PING :irc.example", true, "PING", {"irc.example"}},
      {"ping x", true, "PING", {"x"}},
      {":srv 001 besedka :Welcome", true, "001", {"besedka", "Welcome"}},
      {":srv CAP * LS * :sasl=PLAIN server-time", true, "CAP", {"*", "LS", "*", "sasl=PLAIN server-time"}},
      {"JOIN  #a   key", true, "JOIN", {"#a", "key"}},
      {"PRIVMSG x ::-)", true, "PRIVMSG", {"x", ":-)"}},
      {"PRIVMSG x :", true, "PRIVMSG", {"x", ""}},
      {"", false, "", {}},
      {"   ", false, "", {}},
      {":only.source", false, "", {}},
      {"@a=b", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto message = ParseLine(c.line);
    ASSERT_EQ(message.has_value(), c.parsed);
    if (!message) continue;
    EXPECT_EQ(message->command, c.command);
    EXPECT_EQ(message->params, c.params);
  }
}

TEST(IrcMessageTest, FormatsTheLastParameterAfterAColonWhenItMustAndKeepsLineEndsOut) {
  EXPECT_EQ(FormatLine("NICK", {"besedka"}), "NICK besedka");
  EXPECT_EQ(FormatLine("PRIVMSG", {"#a", "два слова"}), "PRIVMSG #a :два слова");
  EXPECT_EQ(FormatLine("PRIVMSG", {"#a", ":)"}), "PRIVMSG #a ::)");
  EXPECT_EQ(FormatLine("PRIVMSG", {"#a", ""}), "PRIVMSG #a :");
  EXPECT_EQ(FormatLine("PRIVMSG", {"#a", "x\r\nQUIT :y"}), "PRIVMSG #a :x  QUIT :y");
  // What is formatted reads back as the same parameters.
  const auto back = ParseLine(FormatLine("USER", {"bot", "0", "*", "Беседка, собеседник"}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->params, (std::vector<std::string>{"bot", "0", "*", "Беседка, собеседник"}));
}

TEST(IrcMessageTest, NamesCompareWithTheServersCaseMapping) {
  EXPECT_TRUE(SameName("Besedka", "besedka"));
  EXPECT_TRUE(SameName("bot[1]\\~", "BOT{1}|^"));
  EXPECT_FALSE(SameName("besedka", "besedka_"));
  EXPECT_FALSE(SameName("besedka", "besedkb"));
}

}  // namespace
}  // namespace besedka::irc
