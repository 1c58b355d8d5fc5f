// The IRC client against a real ngircd on loopback: registration, channels,
// lines addressed to the bot, TLS with the test's own authority, a taken
// nick, a kick, long replies and a server that goes away.
#include "irc_adapter/irc_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "inspircd_services.h"
#include "ngircd_server.h"
#include "text/text_encodings.h"

namespace besedka::irc {
namespace {

using namespace std::chrono_literals;
using test_support::NgircdServer;

// Somebody on the server, typing raw lines.
class Person {
 public:
  // Returns only after the server's 001, so from then on the nick is taken and lines sent to it
  // have somebody to arrive at. Tests lean on this for their order of events.
  Person(int port, const std::string& nick) {
    ConnectionSettings settings;
    settings.server = "127.0.0.1";
    settings.port = port;
    settings.tls = false;
    std::string error;
    connection_ = Connect(settings, &error);
    if (!connection_) throw std::runtime_error(error);
    Send("NICK " + nick);
    Send("USER " + nick + " 0 * :" + nick);
    EXPECT_TRUE(WaitFor(" 001 "));
  }
  // ASSERT_TRUE needs a function that returns void, and a failure leaves only Send: the test is
  // marked failed but its body runs on.
  void Send(const std::string& line) {
    std::string error;
    ASSERT_TRUE(connection_->WriteLine(line, &error)) << error;
  }
  // Reads until a line holds text; the lines read are kept in seen.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      // checked_ moves past each line looked at, the match included, so a second wait for the same
      // text needs a newer line. Lines passed over on the way are not looked at again by later
      // waits either.
      for (std::size_t i = checked_; i < seen.size(); ++i) {
        checked_ = i + 1;
        if (seen[i].find(text) != std::string::npos) return true;
      }
      std::vector<std::string> lines;
      std::string error;
      if (!connection_->ReadLines(50ms, lines, &error)) return false;
      for (std::string& line : lines) {
        // Pings are answered only while somebody waits here. substr(5) drops "PING ", so "PING
        // :irc.test" gets "PONG :irc.test".
        if (line.rfind("PING ", 0) == 0) Send("PONG " + line.substr(5));
        seen.push_back(std::move(line));
      }
    }
    return false;
  }
  // Nothing is taken out of it, so a test can walk it with an index of its own, whatever WaitFor
  // has already passed.
  std::vector<std::string> seen;

 private:
  std::unique_ptr<IrcConnection> connection_;
  std::size_t checked_ = 0;
};

struct Bot {
  Bot(ConnectionSettings connection, SessionSettings session)
      : client(std::move(connection), std::move(session),
               [this](std::string_view line) { log.emplace_back(line); }) {}
  // Polls until the condition holds; what people said is kept in heard.
  bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the first poll, so one that already holds passes without
    // touching the network. In these tests the client is polled nowhere else: while a test waits
    // on a Person alone, the bot reads and answers nothing.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      for (IncomingText& text : client.Poll(50ms)) heard.push_back(std::move(text));
    }
    return true;
  }
  bool Joined(const std::string& channel) {
    return PollUntil([&] { return client.session().Channels().count(channel) != 0; });
  }
  // Declared before client on purpose: the client's callback writes here, so the log must be built
  // before the client and outlive it. Members are built in this order and destroyed in reverse.
  std::vector<std::string> log;
  std::vector<IncomingText> heard;
  IrcClient client;
};

SessionSettings BotSession() {
  SessionSettings settings;
  settings.nick = "besedka";
  settings.alternate_nicks = {"besedka_"};
  settings.username = "besedka";
  settings.realname = "Беседка";
  settings.channels = {{"#дача", ""}};
  settings.version = "besedka test";
  // Short enough that a kick and the join after it fit well within the ten seconds PollUntil gives
  // by default.
  settings.rejoin_wait = 1s;
  return settings;
}

ConnectionSettings Plain(const NgircdServer& server) {
  ConnectionSettings settings;
  settings.server = "127.0.0.1";
  settings.port = server.plain_port();
  settings.tls = false;
  settings.connect_timeout = 5s;
  return settings;
}

class IrcClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no body meets a null server.
    if (!test_support::HaveNgircd()) GTEST_SKIP() << "ngircd is not installed";
    server = std::make_unique<NgircdServer>();
  }
  std::unique_ptr<NgircdServer> server;
};

TEST_F(IrcClientTest, AnswersPrivateQueriesAndLinesAddressedToItInAChannel) {
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  Person oleg(server->plain_port(), "oleg");
  Person ira(server->plain_port(), "ira");
  oleg.Send("JOIN #дача");
  ira.Send("JOIN #дача");
  // Both waits matter: each person must be in the channel before anything is said there, or the
  // server may refuse the line or not pass it on.
  ASSERT_TRUE(ira.WaitFor("JOIN"));
  ASSERT_TRUE(oleg.WaitFor("ira"));

  oleg.Send("PRIVMSG besedka :привет");
  oleg.Send("PRIVMSG #дача :besedka: как дела?");
  ira.Send("PRIVMSG #дача :просто разговор");
  ira.Send("PRIVMSG #дача :besedka, а ты кто?");
  // Four lines are sent and three are expected. ira's plain talk goes out before her addressed
  // line on the same connection, so once the latter is heard the former has been read, and a count
  // of exactly three shows it was passed over.
  ASSERT_TRUE(bot.PollUntil([&] { return bot.heard.size() >= 3; }));
  ASSERT_EQ(bot.heard.size(), 3u);
  EXPECT_EQ(bot.heard[0].channel, "");
  EXPECT_EQ(bot.heard[0].text, "привет");
  EXPECT_EQ(bot.heard[1].channel, "#дача");
  EXPECT_EQ(bot.heard[1].nick, "oleg");
  EXPECT_EQ(bot.heard[1].text, "как дела?");
  EXPECT_EQ(bot.heard[2].nick, "ira");

  bot.client.Reply(bot.heard[0], "Привет!");
  // An answer in a channel is expected with the asker's nick in front, "ira: ", while the private
  // one above goes out bare.
  bot.client.Reply(bot.heard[2], "Я Беседка.");
  ASSERT_TRUE(bot.PollUntil([&] { return bot.client.session().WaitingLines() == 0; }));
  EXPECT_TRUE(oleg.WaitFor(":besedka!~besedka@127.0.0.1 PRIVMSG oleg :Привет!"));
  EXPECT_TRUE(ira.WaitFor("PRIVMSG #дача :ira: Я Беседка."));

  // CTCP VERSION is answered with a NOTICE.
  oleg.Send("PRIVMSG besedka :\x01VERSION\x01");
  // The bot answers only when polled, so the wait for its answer sits inside the condition and is
  // kept to 100 ms: polls and waits take turns. One long wait here would hold up the very answer
  // it waits for.
  ASSERT_TRUE(bot.PollUntil([&] { return oleg.WaitFor("NOTICE oleg :\x01VERSION besedka test\x01", 100ms); }));
}

TEST_F(IrcClientTest, TlsIsVerifiedAgainstTheTestAuthorityAndRefusedWithoutIt) {
  ConnectionSettings tls;
  tls.server = "localhost";
  tls.port = server->tls_port();
  tls.tls = true;
  tls.connect_timeout = 5s;

  std::string error;
  // No ca_file is set yet, so the test's authority is unknown and the connection must fail with a
  // reason that names trust.
  EXPECT_EQ(Connect(tls, &error), nullptr);
  EXPECT_NE(error.find("not trusted"), std::string::npos) << error;

  tls.ca_file = server->ca_file();
  Bot bot(tls, BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));

  // Verification off, by explicit choice, takes the certificate as it is.
  ConnectionSettings unverified = tls;
  // With the authority cleared as well, only the switched-off verification can explain a
  // connection that succeeds.
  unverified.ca_file.clear();
  unverified.tls_verify = false;
  EXPECT_NE(Connect(unverified, &error), nullptr) << error;
}

TEST_F(IrcClientTest, ATakenNickGivesWayToTheAlternate) {
  // The constructor has waited for 001, so the nick is surely held before the bot asks for it.
  Person squatter(server->plain_port(), "besedka");
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  EXPECT_EQ(bot.client.session().Nick(), "besedka_");
}

TEST_F(IrcClientTest, AKickedBotJoinsAgainAfterTheWait) {
  Person op(server->plain_port(), "op");
  op.Send("JOIN #дача");  // the first to join holds the channel's operator status
  // The bot may connect only after this, or it could be first in the channel and op would have no
  // right to kick it.
  ASSERT_TRUE(op.WaitFor("JOIN"));
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  op.Send("KICK #дача besedka :вон");
  // The channel must be seen to go first. Without this step the Joined below could pass at once on
  // the membership from before the kick.
  ASSERT_TRUE(bot.PollUntil([&] { return bot.client.session().Channels().empty(); }));
  ASSERT_TRUE(bot.Joined("#дача"));
}

TEST_F(IrcClientTest, LongRepliesArriveWholeInLinesTheServerDoesNotCut) {
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  Person oleg(server->plain_port(), "oleg");
  oleg.Send("JOIN #дача");
  ASSERT_TRUE(oleg.WaitFor("JOIN"));
  std::string reply;
  // Each word takes ten bytes of letters, its digits and a space, so 115 words make exactly 1500
  // bytes, far over the 512 that IRC allows a line. The numbers make a lost, repeated or swapped
  // piece show up in the comparison.
  for (int i = 0; reply.size() < 1500; ++i) reply += "слово" + std::to_string(i) + " ";
  reply.pop_back();
  bot.client.Reply({"#дача", "oleg", "", ""}, reply);
  ASSERT_TRUE(bot.PollUntil([&] { return bot.client.session().WaitingLines() == 0; }, 20s));
  const std::string head = "PRIVMSG #дача :oleg: ";
  std::string joined;
  const auto end = std::chrono::steady_clock::now() + 10s;
  // WaitFor only brings lines in here and its result is not used: it stops at the first match,
  // though one read may have brought several. next walks seen by itself and so takes each line
  // once.
  for (std::size_t next = 0; joined.size() < reply.size() && std::chrono::steady_clock::now() < end;) {
    oleg.WaitFor(head, 200ms);
    for (; next < oleg.seen.size(); ++next) {
      const std::string& line = oleg.seen[next];
      const std::size_t at = line.find(head);
      if (at == std::string::npos) continue;
      const std::string text = line.substr(at + head.size());
      // Whole UTF-8: nothing cut inside a character.
      ASSERT_TRUE(IsWellFormedUtf8(text)) << line;
      // The space at which the reply was split is not expected in either line, so one is put back
      // between the pieces.
      joined += (joined.empty() ? "" : " ") + text;
    }
  }
  EXPECT_EQ(joined, reply);
}

TEST_F(IrcClientTest, ReadsLinesThatAreNotUtf8AsWindows1251) {
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  Person oleg(server->plain_port(), "oleg");
  // CF would open a two-byte UTF-8 character, but F0 cannot continue it, so the line is not
  // well-formed UTF-8.
  oleg.Send("PRIVMSG besedka :\xCF\xF0\xE8\xE2\xE5\xF2");  // Windows-1251
  // A good UTF-8 line straight after shows that the encoding is chosen line by line, not once for
  // the sender.
  oleg.Send("PRIVMSG besedka :после");
  ASSERT_TRUE(bot.PollUntil([&] { return bot.heard.size() >= 2; }));
  EXPECT_EQ(bot.heard[0].text, "Привет");
  EXPECT_EQ(bot.heard[1].text, "после");
}

TEST_F(IrcClientTest, AServerThatGoesAwayIsConnectedToAgainAndTheChannelsJoined) {
  Bot bot(Plain(*server), BotSession());
  ASSERT_TRUE(bot.Joined("#дача"));
  server->Kill();
  // Waiting until the client has noticed the loss makes sure that the reply below is given to it
  // with no connection up.
  ASSERT_TRUE(bot.PollUntil([&] { return !bot.client.Connected(); }));
  bot.client.Reply({"", "oleg", "", ""}, "ответ, что ждёт");
  server->Restart();
  ASSERT_TRUE(bot.Joined("#дача"));
  Person oleg(server->plain_port(), "oleg");
  // The reply made while the server was away reaches whom it was for.
  bool arrived = false;
  // As with the CTCP answer, short waits alternate with polls, since the bot must be polled to
  // write the reply.
  ASSERT_TRUE(bot.PollUntil([&] { return arrived = arrived || oleg.WaitFor("ответ, что ждёт", 100ms); }, 15s));
  bool said_disconnected = false;
  for (const std::string& line : bot.log) {
    said_disconnected = said_disconnected || line.find("disconnected from 127.0.0.1") == 0;
  }
  EXPECT_TRUE(said_disconnected);
}

}  // namespace
}  // namespace besedka::irc

namespace besedka::irc {
namespace {

class IrcAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::HaveInspircdWithServices()) GTEST_SKIP() << "InspIRCd or Atheme is missing";
    server = std::make_unique<test_support::InspircdWithServices>();
    // Accounts must exist before a test connects, as the bot logs in while it registers.
    server->RegisterAccount("besedka", "bot-password");
    server->RegisterAccount("olga", "olga-password");
  }
  ConnectionSettings Connection() const {
    ConnectionSettings settings;
    settings.server = "127.0.0.1";
    settings.port = server->port();
    settings.tls = false;
    return settings;
  }
  std::unique_ptr<test_support::InspircdWithServices> server;
};

TEST_F(IrcAccountsTest, TheBotLogsInWithSaslAndTellsAnAccountFromATakenNick) {
  SessionSettings session = BotSession();
  session.sasl_user = "besedka";
  session.sasl_password = "bot-password";
  Bot bot(Connection(), session);
  ASSERT_TRUE(bot.Joined("#дача"));
  bool logged_in = false;
  for (const std::string& line : bot.log) logged_in = logged_in || line == "SASL: logged in as besedka";
  EXPECT_TRUE(logged_in);

  // Olga, logged in to her account, and a stranger who took her nick after
  // she left.
  {
    Person olga(server->port(), "olga");
    olga.Send("PRIVMSG NickServ :IDENTIFY olga-password");
    // 900 is the numeric for a completed login. Speaking before it could show the bot a nick
    // without an account.
    ASSERT_TRUE(olga.WaitFor(" 900 "));
    olga.Send("PRIVMSG besedka :!forget");
    // The line must be heard while its sender is still logged in and online, so she quits only
    // afterwards.
    ASSERT_TRUE(bot.PollUntil([&] { return bot.heard.size() == 1; }));
    olga.Send("QUIT");
  }
  Person stranger(server->port(), "olga");
  stranger.Send("PRIVMSG besedka :!forget");
  ASSERT_TRUE(bot.PollUntil([&] { return bot.heard.size() == 2; }));
  EXPECT_EQ(bot.heard[0].nick, "olga");
  EXPECT_EQ(bot.heard[0].account, "olga");
  EXPECT_EQ(bot.heard[1].nick, "olga");
  // Same nick, no account: the nick alone does not tell the two apart, the account does.
  EXPECT_EQ(bot.heard[1].account, "");
}

TEST_F(IrcAccountsTest, AWrongSaslPasswordLeavesTheBotOnTheNetworkWithoutAnAccount) {
  SessionSettings session = BotSession();
  session.sasl_user = "besedka";
  session.sasl_password = "wrong";
  Bot bot(Connection(), session);
  // Joining shows that the refused login did not end the connection.
  ASSERT_TRUE(bot.Joined("#дача"));
  bool said = false;
  for (const std::string& line : bot.log) said = said || line.rfind("SASL: not logged in", 0) == 0;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace besedka::irc
