// The settings file: every name, its defaults, and errors that name the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bot/bot_settings.h"
#include "bot/bot_token.h"
#include "temp_folder.h"

namespace besedka {
namespace {

// Feeds settings text to ParseBotSettings and compares the result field by field, or the error
// with the line it should name. Every call gets the same settings path and the same default base
// folder, so relative names are expected under /etc/besedka and messages begin with that path. One
// test takes the packaged example and removes the comment marks from its IRC table, which keeps
// the example in step with the parser. The last test turns to the bot token: reading it from its
// file, the warning about permissions, and the form a token must have.
BotSettings Parse(std::string_view text) {
  return ParseBotSettings(text, "/etc/besedka/bot.toml", "/home/u/.local/share/besedka");
}

TEST(BotSettingsTest, EveryNameIsReadAndTheRestHasItsDefault) {
  // The least text that parses: one service must be named, and an empty [telegram] table is
  // enough.
  const BotSettings defaults = Parse("[telegram]\n");
  EXPECT_EQ(defaults.base_folder, "/home/u/.local/share/besedka");
  EXPECT_EQ(defaults.telegram.api_url, "https://api.telegram.org");
  EXPECT_FALSE(defaults.telegram.token_file.has_value());
  EXPECT_TRUE(defaults.service.all_chats);
  EXPECT_TRUE(defaults.service.remarks);
  EXPECT_EQ(defaults.service.pacing.all_per_second, 30);
  EXPECT_EQ(defaults.service.pacing.group_per_minute, 20);
  EXPECT_EQ(defaults.service.pacing.chat_interval, std::chrono::milliseconds(1000));

  // The values differ from the defaults checked above, so a name that was read but not stored
  // would show.
  const BotSettings read = Parse(
      "base = \"data\"\nadmins = [7, 8]\n[telegram]\ntoken_file = \"/run/token\"\n"
      "api_url = \"http://127.0.0.1:8081/\"\nchats = [-100, 5]\nremarks = false\n"
      "ca_file = \"ca.pem\"\nchat_interval_ms = 0\nmessages_per_second = 1000\n"
      "group_messages_per_minute = 60\n");
  // A relative name is taken from the folder of the settings file, not from the folder the program
  // runs in: data becomes /etc/besedka/data, while the absolute /run/token stays as it is.
  EXPECT_EQ(read.base_folder, "/etc/besedka/data");
  EXPECT_EQ(read.service.admins, (std::vector<std::int64_t>{7, 8}));
  EXPECT_EQ(read.telegram.token_file, std::filesystem::path("/run/token"));
  // The slash at the end is dropped.
  EXPECT_EQ(read.telegram.api_url, "http://127.0.0.1:8081");
  EXPECT_EQ(read.telegram.ca_file, std::filesystem::path("/etc/besedka/ca.pem"));
  // Giving a list of chats is what turns this off; no setting of its own does it.
  EXPECT_FALSE(read.service.all_chats);
  EXPECT_EQ(read.service.chats, (std::vector<std::int64_t>{-100, 5}));
  EXPECT_FALSE(read.service.remarks);
  EXPECT_EQ(read.service.pacing.all_per_second, 1000);
  EXPECT_EQ(read.service.pacing.group_per_minute, 60);
  // Zero is accepted for the interval, whereas messages_per_second = 0 is an error.
  EXPECT_EQ(read.service.pacing.chat_interval, std::chrono::milliseconds(0));
}

TEST(BotSettingsTest, AnIrcNetworkAloneIsServedWithItsNamesAndDefaults) {
  // The part of the table's name after the dot becomes the label, and the same word is the key
  // into service.irc.
  const BotSettings alone = Parse("[irc.rusnet]\nserver = \"irc.rusnet.example\"\nnick = \"besedka\"\n");
  EXPECT_FALSE(alone.has_telegram);
  ASSERT_EQ(alone.irc.size(), 1u);
  const IrcNetworkSettings& defaults = alone.irc[0];
  EXPECT_EQ(defaults.label, "rusnet");
  EXPECT_EQ(defaults.connection.server, "irc.rusnet.example");
  // The port follows from TLS, which is on unless turned off: 6697 with it, 6667 without.
  EXPECT_EQ(defaults.connection.port, 6697);
  EXPECT_TRUE(defaults.connection.tls);
  EXPECT_TRUE(defaults.connection.tls_verify);
  // With no username given, the nick is used.
  EXPECT_EQ(defaults.session.username, "besedka");
  EXPECT_EQ(defaults.session.encoding, irc::WireEncoding::kUtf8);
  EXPECT_TRUE(defaults.session.sasl_user.empty());
  EXPECT_FALSE(defaults.sasl_password_file.has_value());
  // at() throws when the network is missing, so this also shows that the service part knows of a
  // network that sets neither admins nor remarks.
  EXPECT_TRUE(alone.service.irc.at("rusnet").admins.empty());
  EXPECT_TRUE(alone.service.irc.at("rusnet").remarks);
  // Without TLS the plain port.
  EXPECT_EQ(Parse("[irc.a]\nserver = \"s\"\nnick = \"b\"\ntls = false\n").irc[0].connection.port, 6667);

  // Two networks side by side: one sets nearly every name, the other little more than it must, so
  // a value leaking from one to the other would show.
  const BotSettings read = Parse(
      "[telegram]\n"
      "[irc.libera]\nserver = \"irc.libera.chat\"\nport = 6698\ntls = true\ntls_verify = false\n"
      "ca_file = \"ca.pem\"\nnick = \"besedka\"\nalternate_nicks = [\"besedka_\", \"besedka2\"]\n"
      "username = \"bsd\"\nrealname = \"Беседка\"\npassword = \"server-pass\"\n"
      "sasl_user = \"besedka\"\nsasl_password_file = \"/run/sasl\"\n"
      "channels = [\"#besedka\", \"#closed key\"]\nencoding = \"cp1251\"\n"
      "admins = [\"alice\"]\nremarks = false\nrejoin_seconds = 1\n"
      "[irc.koi]\nserver = \"s\"\nnick = \"b\"\nencoding = \"koi8-r\"\n");
  EXPECT_TRUE(read.has_telegram);
  ASSERT_EQ(read.irc.size(), 2u);
  // Found by its label, so the test does not depend on the order in which the tables are handed
  // over.
  const IrcNetworkSettings& libera = read.irc[0].label == "libera" ? read.irc[0] : read.irc[1];
  EXPECT_EQ(libera.connection.port, 6698);
  EXPECT_FALSE(libera.connection.tls_verify);
  EXPECT_EQ(libera.connection.ca_file, "/etc/besedka/ca.pem");
  EXPECT_EQ(libera.session.alternate_nicks, (std::vector<std::string>{"besedka_", "besedka2"}));
  EXPECT_EQ(libera.session.username, "bsd");
  EXPECT_EQ(libera.session.realname, "Беседка");
  EXPECT_EQ(libera.session.password, "server-pass");
  EXPECT_EQ(libera.session.sasl_user, "besedka");
  EXPECT_EQ(libera.sasl_password_file, std::filesystem::path("/run/sasl"));
  ASSERT_EQ(libera.session.channels.size(), 2u);
  // The blank in "#closed key" separates the channel's name from its key.
  EXPECT_EQ(libera.session.channels[1].name, "#closed");
  EXPECT_EQ(libera.session.channels[1].key, "key");
  EXPECT_EQ(libera.session.encoding, irc::WireEncoding::kCp1251);
  EXPECT_EQ(libera.session.rejoin_wait, std::chrono::seconds(1));
  EXPECT_EQ(read.service.irc.at("libera").admins, (std::vector<std::string>{"alice"}));
  EXPECT_FALSE(read.service.irc.at("libera").remarks);
  // The remarks = false of libera holds for that network alone.
  EXPECT_TRUE(read.service.irc.at("koi").remarks);
}

TEST(BotSettingsTest, AWrongSettingIsAnErrorThatNamesItsLine) {
  // The error is only a piece of the message, beginning at the line number. Lines count from 1 and
  // empty ones count too, so remarks after a blank line is at 3. A setting that is missing has no
  // line of its own, so the table's header is named. With no table at all there is no number.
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
      {"base = \"x\"\n", ": no [telegram] table and no [irc.NAME] table"},
      {"[irc.libera]\nserver = \"x\"\n", ":1: [irc.libera] needs \"nick\""},
      {"[irc.libera]\nnick = \"b\"\n", ":1: [irc.libera] needs \"server\""},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nchanels = []\n",
       ":4: unknown setting \"chanels\" in [irc.x]"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b c\"\n", ":3: \"nick\" must be a name without blanks"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nport = 70000\n", ":4: \"port\" must be at most"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\ntls = \"no\"\n", ":4: \"tls\" must be true or false"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nchannels = [\"besedka\"]\n",
       ":4: \"channels\" must list \"#channel\" or \"#channel key\""},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nchannels = [\"#a key more\"]\n",
       ":4: \"channels\" must list"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nencoding = \"latin1\"\n",
       ":4: \"encoding\" must be \"utf-8\", \"cp1251\" or \"koi8-r\""},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nadmins = [7]\n", ":4: \"admins\" must be a text"},
      {"[irc.x]\nserver = \"s\"\nnick = \"b\"\nsasl_user = \"b\"\n",
       ":1: [irc.x]: \"sasl_user\" and \"sasl_password_file\" go together"},
      {"irc = 1\n", ":1: \"irc\" must hold [irc.NAME] tables"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      // Reached only if the wrong text was accepted; the loop then goes on with the other cases.
      ADD_FAILURE() << "parsed";
    } catch (const SettingsError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("/etc/besedka/bot.toml")) << message;
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
  }
}

TEST(BotSettingsTest, TheExampleSettingsAreReadAndSoIsItsIrcNetworkUncommented) {
  // If the example cannot be opened the text stays empty, and Parse then throws for want of a
  // table, so the test fails rather than passing on nothing.
  std::ifstream in(std::string(BESEDKA_SOURCE_DIR) + "/packaging/besedka-bot.toml");
  std::ostringstream example;
  example << in.rdbuf();
  EXPECT_TRUE(Parse(example.str()).irc.empty());
  // Every "# name = value" line of the IRC table, and its header, without the "# ".
  std::string uncommented;
  // Set at the header and not reset: commented settings above the IRC table stay comments, and
  // everything after it that has the form of a setting is taken in.
  bool in_irc = false;
  std::istringstream lines(example.str());
  for (std::string line; std::getline(lines, line);) {
    if (line == "# [irc.libera]") in_irc = true;
    // A setting has its first blank after the name exactly where " = " begins. In "# nick = x"
    // both are at 6, so it counts; in "# Use a = b" the first blank is at 5 and " = " at 7, so it
    // stays a comment.
    const bool setting = line.starts_with("# [") || (line.starts_with("# ") && line.find(" = ") != std::string::npos &&
                                                     line.find(' ', 2) == line.find(" = "));
    // The two characters cut off are the "# " in front; other lines are copied unchanged.
    uncommented += (in_irc && setting ? line.substr(2) : line) + "\n";
  }
  const BotSettings read = Parse(uncommented);
  ASSERT_EQ(read.irc.size(), 1u);
  EXPECT_EQ(read.irc[0].connection.server, "irc.libera.chat");
  EXPECT_EQ(read.irc[0].session.sasl_user, "besedka");
  EXPECT_EQ(read.service.irc.at("libera").admins, (std::vector<std::string>{"your-account"}));
}

TEST(BotTokenTest, TheTokenComesFromItsFileAndNeverIntoAMessage) {
  const test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "token";
  TelegramSettings settings;
  settings.token_file = file;
  std::vector<std::string> warnings;
  {
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before it is read.
    std::ofstream(file) << "  123:AbC-d_9\n";
  }
  // Replaces the permissions as a whole, so the result does not depend on the umask and no warning
  // is due yet.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  // The blanks in front and the line end are stripped from the token.
  EXPECT_EQ(ReadBotToken(settings, warnings), "123:AbC-d_9");
  EXPECT_TRUE(warnings.empty());
  // Adds to the permissions; replacing them would take away the owner's right to read.
  std::filesystem::permissions(file, std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  // Being readable by others is a warning and not an error: the call returns and leaves one entry
  // in the list, which was empty until now.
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
    // Looks for a piece of the file's text in the message, since errors may end up in logs where
    // the token must not appear.
    EXPECT_EQ(std::string(error.what()).find("abc/"), std::string::npos);
  }
  // Each text breaks the form in one way: nothing at all, no digits before the colon, nothing
  // after it, a letter among the digits, a blank, a percent sign. The token read above shows that
  // letters, digits, a hyphen and an underscore are allowed after the colon.
  for (const char* text : {"", ":abc", "12:", "12a:b", "12:a b", "12:a%2F"}) {
    EXPECT_FALSE(IsTokenForm(text)) << text;
  }
}

}  // namespace
}  // namespace besedka
