// The settings file: every name, its defaults, and errors that name the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bot/bot_settings.h"
#include "bot/bot_token.h"
#include "temp_folder.h"

namespace besedka {
namespace {

BotSettings Parse(std::string_view text) {
  return ParseBotSettings(text, "/etc/besedka/bot.toml", "/home/u/.local/share/besedka");
}

TEST(BotSettingsTest, EveryNameIsReadAndTheRestHasItsDefault) {
  const BotSettings defaults = Parse("[telegram]\n");
  EXPECT_EQ(defaults.base_folder, "/home/u/.local/share/besedka");
  EXPECT_EQ(defaults.telegram.api_url, "https://api.telegram.org");
  EXPECT_FALSE(defaults.telegram.token_file.has_value());
  EXPECT_TRUE(defaults.service.all_chats);
  EXPECT_TRUE(defaults.service.remarks);
  EXPECT_EQ(defaults.service.pacing.all_per_second, 30);
  EXPECT_EQ(defaults.service.pacing.group_per_minute, 20);
  EXPECT_EQ(defaults.service.pacing.chat_interval, std::chrono::milliseconds(1000));

  const BotSettings read = Parse(
      "base = \"data\"\nadmins = [7, 8]\n[telegram]\ntoken_file = \"/run/token\"\n"
      "api_url = \"http://127.0.0.1:8081/\"\nchats = [-100, 5]\nremarks = false\n"
      "ca_file = \"ca.pem\"\nchat_interval_ms = 0\nmessages_per_second = 1000\n"
      "group_messages_per_minute = 60\n");
  EXPECT_EQ(read.base_folder, "/etc/besedka/data");
  EXPECT_EQ(read.service.admins, (std::vector<std::int64_t>{7, 8}));
  EXPECT_EQ(read.telegram.token_file, std::filesystem::path("/run/token"));
  EXPECT_EQ(read.telegram.api_url, "http://127.0.0.1:8081");
  EXPECT_EQ(read.telegram.ca_file, std::filesystem::path("/etc/besedka/ca.pem"));
  EXPECT_FALSE(read.service.all_chats);
  EXPECT_EQ(read.service.chats, (std::vector<std::int64_t>{-100, 5}));
  EXPECT_FALSE(read.service.remarks);
  EXPECT_EQ(read.service.pacing.all_per_second, 1000);
  EXPECT_EQ(read.service.pacing.group_per_minute, 60);
  EXPECT_EQ(read.service.pacing.chat_interval, std::chrono::milliseconds(0));
}

TEST(BotSettingsTest, AWrongSettingIsAnErrorThatNamesItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"colour = 1\n[telegram]\n", ":1: unknown setting \"colour\""},
      {"[telegram]\nremark = true\n", ":2: unknown setting \"remark\" in [telegram]"},
      {"[telegram]\n\nremarks = \"yes\"\n", ":3: \"remarks\" must be true or false"},
      {"admins = [7, \"eight\"]\n[telegram]\n", ":1: \"admins\" must be a list of ids"},
      {"[telegram]\nchats = \"some\"\n", ":2: \"chats\" must be \"all\" or a list of chat ids"},
      {"[telegram]\napi_url = \"ftp://x\"\n", ":2: \"api_url\" must start with"},
      {"[telegram]\nmessages_per_second = 0\n", ":2: \"messages_per_second\" must be a whole"},
      {"[telegram\n", ":1: "},
      {"base = \"x\"\n", ": no [telegram] table"},
      {"[irc.libera]\nserver = \"x\"\n[telegram]\n", ":1: unknown setting \"irc\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const SettingsError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("/etc/besedka/bot.toml")) << message;
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
  }
}

TEST(BotTokenTest, TheTokenComesFromItsFileAndNeverIntoAMessage) {
  const test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "token";
  TelegramSettings settings;
  settings.token_file = file;
  std::vector<std::string> warnings;
  {
    std::ofstream(file) << "  123:AbC-d_9\n";
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadBotToken(settings, warnings), "123:AbC-d_9");
  EXPECT_TRUE(warnings.empty());
  std::filesystem::permissions(file, std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  ReadBotToken(settings, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("can be read by others"), std::string::npos);
  // Not a token: the message says so without showing what the file holds.
  {
    std::ofstream(file) << "123:abc/../../x?y\n";
  }
  try {
    ReadBotToken(settings, warnings);
    ADD_FAILURE() << "read";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()).find("abc/"), std::string::npos);
  }
  for (const char* text : {"", ":abc", "12:", "12a:b", "12:a b", "12:a%2F"}) {
    EXPECT_FALSE(IsTokenForm(text)) << text;
  }
}

}  // namespace
}  // namespace besedka
