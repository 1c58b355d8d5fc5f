#include "irc/irc_session.h"

#include <gtest/gtest.h>

namespace besedka::irc {
namespace {

using std::chrono::seconds;
using TimePoint = Session::TimePoint;

SessionSettings Settings() {
  SessionSettings settings;
  settings.nick = "besedka";
  settings.alternate_nicks = {"besedka_", "besedka__"};
  settings.username = "besedka";
  settings.realname = "Беседка";
  settings.channels = {{"#дача", ""}, {"#secret", "ключ"}};
  settings.version = "besedka 1.20";
  return settings;
}

// A session connected at time zero, with its registration lines taken.
struct Connected {
  explicit Connected(SessionSettings settings = Settings()) : session(std::move(settings)) {
    session.Connected(now);
    registration = session.TakeLinesToSend(now);
  }
  void Receive(std::string_view line) { session.Received(line, now); }
  std::vector<std::string> Sent() { return session.TakeLinesToSend(now); }
  void Register() {
    Receive(":srv CAP * LS :multi-prefix");
    Receive(":srv 001 besedka :Welcome");
    Receive(":besedka!~besedka@127.0.0.1 JOIN #дача");
    Sent();
  }
  TimePoint now{};
  Session session;
  std::vector<std::string> registration;
};

TEST(IrcSessionTest, RegistersWithCapabilitiesThenJoinsTheChannelsWithTheirKeys) {
  SessionSettings settings = Settings();
  settings.password = "server secret";
  Connected c(settings);
  EXPECT_EQ(c.registration,
            (std::vector<std::string>{"PASS :server secret", "CAP LS 302", "NICK besedka",
                                      "USER besedka 0 * Беседка"}));
  c.Receive(":srv CAP * LS * :multi-prefix sasl=PLAIN");
  EXPECT_TRUE(c.Sent().empty());  // more of the list comes
  c.Receive(":srv CAP * LS :server-time account-tag away-notify");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP REQ :server-time account-tag"});
  c.Receive(":srv CAP * ACK :server-time account-tag");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP END"});
  c.Receive(":srv 001 besedka :Welcome");
  EXPECT_EQ(c.Sent(), (std::vector<std::string>{"JOIN #дача", "JOIN #secret ключ"}));
  EXPECT_TRUE(c.session.Registered());
}

TEST(IrcSessionTest, SaslPlainLogsInBeforeRegistrationEnds) {
  SessionSettings settings = Settings();
  settings.sasl_user = "besedka";
  settings.sasl_password = "пароль";
  Connected c(settings);
  c.Receive(":srv CAP * LS :sasl=PLAIN,EXTERNAL account-tag");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP REQ :sasl account-tag"});
  c.Receive(":srv CAP besedka ACK :sasl account-tag");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"AUTHENTICATE PLAIN"});
  c.Receive("AUTHENTICATE +");
  // base64 of "besedka\0besedka\0пароль"
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"AUTHENTICATE YmVzZWRrYQBiZXNlZGthANC/0LDRgNC+0LvRjA=="});
  c.Receive(":srv 903 besedka :SASL authentication successful");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP END"});
  EXPECT_EQ(c.session.TakeLog(), std::vector<std::string>{"SASL: logged in as besedka"});
}

TEST(IrcSessionTest, AFailedLoginOrAServerWithoutSaslStillEndsRegistration) {
  SessionSettings settings = Settings();
  settings.sasl_user = "besedka";
  settings.sasl_password = "wrong";
  {
    Connected c(settings);
    c.Receive(":srv CAP * LS :sasl");
    c.Receive(":srv CAP * ACK :sasl");
    c.Receive("AUTHENTICATE +");
    c.Sent();
    c.Receive(":srv 904 besedka :SASL authentication failed");
    EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP END"});
  }
  {
    Connected c(settings);
    c.Receive(":srv CAP * LS :multi-prefix");
    EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP END"});
    EXPECT_EQ(c.session.TakeLog(),
              std::vector<std::string>{"SASL: the server offers none; going on without logging in"});
  }
}

TEST(IrcSessionTest, ATakenNickGivesWayToTheAlternatesThenToNumbers) {
  Connected c;
  for (const char* expected : {"NICK besedka_", "NICK besedka__", "NICK besedka1", "NICK besedka2"}) {
    c.Receive(":srv 433 * besedka :Nickname is already in use");
    EXPECT_EQ(c.Sent(), std::vector<std::string>{expected});
  }
  c.Receive(":srv 001 besedka2 :Welcome");
  EXPECT_EQ(c.session.Nick(), "besedka2");
}

TEST(IrcSessionTest, AnswersPingsAndCtcpVersionAndIgnoresOtherCtcp) {
  Connected c;
  c.Register();
  c.Receive("PING :irc.example");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"PONG irc.example"});
  c.Receive(":oleg!o@h PRIVMSG besedka :\x01VERSION\x01");
  c.Receive(":oleg!o@h PRIVMSG besedka :\x01" "ACTION машет\x01");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"NOTICE oleg :\x01VERSION besedka 1.20\x01"});
  EXPECT_TRUE(c.session.TakeIncoming().empty());
}

TEST(IrcSessionTest, PrivateLinesAndChannelLinesAddressedToItAreTakenAndNothingElse) {
  Connected c;
  c.Register();
  c.Receive(":oleg!o@h PRIVMSG besedka :привет");
  c.Receive(":oleg!o@h PRIVMSG #дача :besedka: как дела?");
  c.Receive(":ira!i@h PRIVMSG #дача :Besedka, а ты кто");
  c.Receive(":ira!i@h PRIVMSG #дача :besedka   что нового");
  c.Receive(":ira!i@h PRIVMSG #дача :просто разговор");
  c.Receive(":ira!i@h PRIVMSG #дача :besedkaa: не мне");
  c.Receive(":ira!i@h PRIVMSG #дача :besedka:");
  c.Receive(":ira!i@h PRIVMSG #дача :а besedka: в середине");
  c.Receive(":ira!i@h NOTICE besedka :уведомление");
  const std::vector<IncomingText> taken = c.session.TakeIncoming();
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].channel, "");
  EXPECT_EQ(taken[0].nick, "oleg");
  EXPECT_EQ(taken[0].text, "привет");
  EXPECT_EQ(taken[1].channel, "#дача");
  EXPECT_EQ(taken[1].text, "как дела?");
  EXPECT_EQ(taken[2].nick, "ira");
  EXPECT_EQ(taken[2].text, "а ты кто");
  EXPECT_EQ(taken[3].text, "что нового");
}

TEST(IrcSessionTest, Windows1251AndKoi8rWiresArriveAsUtf8) {
  {
    Connected c;  // utf-8, with a client that sends Windows-1251
    c.Register();
    c.Receive(":oleg!o@h PRIVMSG besedka :\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(c.session.TakeIncoming().at(0).text, "Привет");
  }
  {
    SessionSettings settings = Settings();
    settings.encoding = WireEncoding::kKoi8r;
    Connected c(settings);
    c.Register();
    c.Receive(":oleg!o@h PRIVMSG besedka :\xF0\xD2\xC9\xD7\xC5\xD4");
    EXPECT_EQ(c.session.TakeIncoming().at(0).text, "Привет");
    c.session.Reply({"", "oleg", "", ""}, "Пока");
    EXPECT_EQ(c.Sent(), std::vector<std::string>{"PRIVMSG oleg :\xF0\xCF\xCB\xC1"});
  }
}

TEST(IrcSessionTest, TheAccountComesFromTheTagOrForACommandFromWhois) {
  {
    Connected c;
    c.Receive(":srv CAP * LS :account-tag");
    c.Receive(":srv CAP * ACK :account-tag");
    c.Receive(":srv 001 besedka :Welcome");
    c.Sent();
    c.Receive("@account=olga :olga!o@h PRIVMSG besedka :!forget");
    c.Receive(":olga!x@elsewhere PRIVMSG besedka :!forget");  // the nick, not the account
    const auto taken = c.session.TakeIncoming();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].account, "olga");
    EXPECT_EQ(taken[1].account, "");
    EXPECT_TRUE(c.Sent().empty());  // no WHOIS needed
  }
  {
    Connected c;  // no account tag: WHOIS, and the lines after it wait in order
    c.Register();
    c.Receive(":olga!o@h PRIVMSG besedka :!forget");
    EXPECT_EQ(c.Sent(), std::vector<std::string>{"WHOIS olga"});
    c.Receive(":ira!i@h PRIVMSG besedka :привет");
    EXPECT_TRUE(c.session.TakeIncoming().empty());
    c.Receive(":srv 330 besedka olga olga_account :is logged in as");
    c.Receive(":srv 318 besedka olga :End of WHOIS list");
    const auto taken = c.session.TakeIncoming();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].text, "!forget");
    EXPECT_EQ(taken[0].account, "olga_account");
    EXPECT_EQ(taken[1].text, "привет");
  }
  {
    Connected c;  // WHOIS that never ends: the line goes on without an account
    c.Register();
    c.Receive(":olga!o@h PRIVMSG besedka :!forget");
    c.session.Tick(c.now + seconds(29));
    EXPECT_TRUE(c.session.TakeIncoming().empty());
    c.session.Tick(c.now + seconds(30));
    const auto taken = c.session.TakeIncoming();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].account, "");
  }
}

TEST(IrcSessionTest, AKickRejoinsAfterAWaitAndABanGivesTheChannelUp) {
  Connected c;
  c.Register();
  c.Receive(":op!o@h KICK #secret besedka :вон");
  c.session.Tick(c.now + seconds(29));
  EXPECT_TRUE(c.Sent().empty());
  c.session.Tick(c.now + seconds(30));
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"JOIN #secret ключ"});
  c.Receive(":op!o@h KICK #secret somebody_else :вон");
  c.Receive(":srv 474 besedka #secret :Cannot join channel (+b)");
  c.session.Tick(c.now + seconds(100));
  EXPECT_TRUE(c.Sent().empty());
  const auto log = c.session.TakeLog();
  EXPECT_EQ(log.back(), "cannot join #secret (banned); giving up on it");
}

TEST(IrcSessionTest, QuietAsksTheServerThenCountsTheConnectionLost) {
  Connected c;
  c.Register();
  c.session.Tick(c.now + seconds(119));
  EXPECT_TRUE(c.Sent().empty());
  c.session.Tick(c.now + seconds(120));
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"PING besedka"});
  c.session.Tick(c.now + seconds(239));
  EXPECT_FALSE(c.session.ConnectionLost());
  c.session.Tick(c.now + seconds(240));
  EXPECT_TRUE(c.session.ConnectionLost());

  Connected d;
  d.Register();
  d.Receive("ERROR :Closing link");
  EXPECT_TRUE(d.session.ConnectionLost());
}

TEST(IrcSessionTest, RepliesNameThePersonInAChannelAndFitTheRelayedLine) {
  Connected c;
  c.Register();
  const IncomingText in_channel{"#дача", "ira", "", "привет"};
  c.session.Reply(in_channel, "Привет, как дела?");
  c.session.Reply({"", "oleg", "", ""}, "");
  EXPECT_EQ(c.Sent(), (std::vector<std::string>{"PRIVMSG #дача :ira: Привет, как дела?",
                                                "PRIVMSG oleg :…"}));
  // The server relays ":besedka!~besedka@127.0.0.1 PRIVMSG #дача :" and the
  // text, with CR LF, in at most 512 bytes.
  std::string long_reply;
  while (long_reply.size() < 3000) long_reply += "слово ";
  long_reply.pop_back();
  c.session.Reply(in_channel, long_reply);
  std::size_t lines = 0;
  for (c.now += seconds(10); c.session.WaitingLines() > 0; c.now += seconds(2)) {
    for (const std::string& line : c.Sent()) {
      ++lines;
      const std::size_t relayed = std::string(":besedka!~besedka@127.0.0.1 ").size() + line.size() + 2;
      EXPECT_LE(relayed, 512u) << line;
      EXPECT_EQ(line.rfind("PRIVMSG #дача :ira: слово", 0), 0u) << line;
      EXPECT_NE(line.back(), ' ');
    }
  }
  EXPECT_GE(lines, 7u);
}

TEST(IrcSessionTest, RepliesWaitForRegistrationAndAfloodIsPaced) {
  Connected c;
  c.session.Reply({"", "oleg", "", ""}, "рано");
  c.Receive(":srv CAP * LS :multi-prefix");
  EXPECT_EQ(c.Sent(), std::vector<std::string>{"CAP END"});
  for (int i = 0; i < 10; ++i) c.session.Reply({"", "oleg", "", ""}, "ответ");
  c.Receive(":srv 001 besedka :Welcome");
  // The channels first, then "рано" and three more in the burst.
  EXPECT_EQ(c.Sent(), (std::vector<std::string>{"JOIN #дача", "JOIN #secret ключ", "PRIVMSG oleg :рано",
                                                "PRIVMSG oleg :ответ", "PRIVMSG oleg :ответ",
                                                "PRIVMSG oleg :ответ"}));
  EXPECT_EQ(c.session.WaitingLines(), 7u);
  EXPECT_EQ(c.session.TakeLinesToSend(c.now + seconds(2)).size(), 1u);
}

}  // namespace
}  // namespace besedka::irc
