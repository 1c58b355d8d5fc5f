// Commands and mentions in a message.
#include <gtest/gtest.h>

#include "service/message_address.h"

namespace besedka {
namespace {

// A command has to open the text, and a comma straight after the word, as in "/start,", makes the
// whole text ordinary speech.
TEST(MessageAddressTest, ACommandIsASlashAndAWordWithItsBot) {
  const struct {
    const char* text;
    bool is_command;
    const char* name;
    // The name comes back in lower case but the target as typed, so "/Help@Besedka_Bot" gives
    // "help" and "Besedka_Bot"; both are empty when the text is no command.
    const char* target;
  } cases[] = {
      {"/start", true, "start", ""},     {"/Help@Besedka_Bot", true, "help", "Besedka_Bot"},
      {"/forget сейчас", true, "forget", ""}, {"/", false, "", ""},
      {"/ start", false, "", ""},        {"/start,", false, "", ""},
      {"привет /start", false, "", ""},  {"//start", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ChatCommand command = ParseChatCommand(c.text);
    EXPECT_EQ(command.is_command, c.is_command);
    EXPECT_EQ(command.name, c.name);
    EXPECT_EQ(command.target, c.target);
  }
}

// What follows the name decides: "_2" makes it another name, while "." or "?" ends it. Letters
// before the "@" do not prevent a match.
TEST(MessageAddressTest, MentionsAreFoundAsWholeNamesAndTakenOut) {
  const struct {
    const char* text;
    bool mentions;
    // A comma or colon after an opening mention goes with it, but a "?" stays. Text on both sides
    // is left one space apart, hence "mail .ru".
    const char* without;
  } cases[] = {
      {"@besedka_bot, привет", true, "привет"},
      {"@Besedka_Bot:привет", true, "привет"},
      {"  @besedka_bot  ", true, ""},
      {"ну @besedka_bot как дела", true, "ну как дела"},
      {"как дела, @besedka_bot?", true, "как дела, ?"},
      {"привет @besedka_bot", true, "привет"},
      {"@besedka_bot @besedka_bot, да", true, "да"},
      {"@besedka_bot_2 привет", false, "@besedka_bot_2 привет"},
      {"mail@besedka_bot.ru", true, "mail .ru"},
      {"привет", false, "привет"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The username is passed in lower case, so the "@Besedka_Bot" row also checks that case is
    // ignored.
    EXPECT_EQ(MentionsUsername(c.text, "besedka_bot"), c.mentions);
    EXPECT_EQ(WithoutMentions(c.text, "besedka_bot"), c.without);
  }
}

}  // namespace
}  // namespace besedka
