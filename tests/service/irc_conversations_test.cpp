// IRC networks beside Telegram in the one service: conversations of their
// own per network, replies routed to where their turns came from, one at a
// time, commands with "!" and admins known by their accounts.
#include "service_fixture.h"
#include "service/service_state.h"
#include "service/service_texts.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;
namespace texts = service_texts;

class IrcConversationsTest : public ServiceTest {
 protected:
  IrcConversationsTest() {
    settings.irc["libera"].admins = {"Alice"};
    settings.irc["rusnet"];
    memory.Put("Base\\Words.Dat",
               test_support::CrLfLines({"СЛОВА"_w, "КАК ДЕЛА^Глупость.;Хорошо.;"_w}));
  }

  Lines Take(const std::vector<IncomingMessage>& messages, std::string_view network) {
    now += 2s;
    Service().TakeUpdates(messages, now);
    return SendDueOn(network);
  }
};

TEST_F(IrcConversationsTest, EveryNetworkChannelAndPersonIsAConversationOfItsOwn) {
  // The same nick in a query, in a channel, on another network, and a
  // Telegram chat: four first turns, none a repeat of another.
  Service().TakeUpdates({Irc("libera", "", "bob", "привет"), Irc("libera", "#c", "bob", "привет"),
                         Irc("rusnet", "", "bob", "привет"), Irc("libera", "#c", "eve", "привет"),
                         Private(1, "привет")},
                        now);
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{1, 0, "Ответ."}}));
  EXPECT_EQ(SendDueOn("rusnet"), Lines({"/bob: Ответ."}));
  EXPECT_EQ(SendDueOn("libera"), Lines({"/bob: Ответ.", "#c/bob: Ответ.", "#c/eve: Ответ."}));
  EXPECT_EQ(Service().State().conversations.size(), 5u);
  // Nicks and channels in any case of their ASCII letters are the same.
  EXPECT_EQ(Take({Irc("libera", "#C", "BOB", "привет")}, "libera"), Lines({"#C/BOB: Повтор."}));
}

TEST_F(IrcConversationsTest, RepliesWaitOneAtATimeUntilTheLastIsSent) {
  Service().TakeUpdates({Irc("libera", "", "bob", "привет"), Irc("libera", "", "eve", "привет")},
                        now);
  const std::vector<OutgoingReply> first = Service().DueReplies(now, "libera");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].nick, "bob");
  // The next waits while the first is on its way, and Telegram sees none.
  EXPECT_TRUE(Service().DueReplies(now, "libera").empty());
  EXPECT_TRUE(Service().DueReplies(now).empty());
  EXPECT_TRUE(Service().DueReplies(now, "rusnet").empty());
  Service().ReplySent(first[0].id);
  EXPECT_EQ(SendDueOn("libera"), Lines({"/eve: Ответ."}));
}

TEST_F(IrcConversationsTest, ConversationsAndWaitingRepliesGoOnAfterARestart) {
  Take({Irc("libera", "#c", "bob", "привет")}, "libera");
  Service().TakeUpdates({Irc("libera", "", "eve", "привет")}, now);
  Restart();
  EXPECT_EQ(SendDueOn("libera"), Lines({"/eve: Ответ."}));
  EXPECT_EQ(Take({Irc("libera", "#c", "bob", "привет")}, "libera"), Lines({"#c/bob: Повтор."}));
  // The whole state written anew holds them too.
  const ServiceState reread = ReadServiceState(WriteServiceState(Service().State()));
  EXPECT_EQ(reread.conversations.size(), 2u);
  EXPECT_TRUE(reread.conversations.contains(ConversationKey::OnIrc("libera", "#c", "bob")));
}

TEST_F(IrcConversationsTest, AFarewellInAChannelWritesItsBlock) {
  Take({Irc("libera", "#c", "bob", "привет")}, "libera");
  Take({Irc("libera", "#c", "bob", "пока")}, "libera");
  EXPECT_TRUE(Service().State().conversations.empty());
  const Lines block = LogUtf8();
  EXPECT_NE(std::find(block.begin(), block.end(), "USER:     Привет."), block.end());
}

TEST_F(IrcConversationsTest, CommandsStartWithAnExclamationMark) {
  EXPECT_EQ(Take({Irc("libera", "#c", "bob", "!help")}, "libera"),
            Lines({"#c/bob: " + std::string(texts::kIrcHelp)}));
  EXPECT_EQ(Take({Irc("libera", "", "bob", "!nosuch")}, "libera"),
            Lines({"/bob: " + std::string(texts::kIrcUnknownCommand)}));
  EXPECT_EQ(Take({Irc("libera", "", "alice", "!forget", "alice")}, "libera"),
            Lines({"/alice: " + std::string(texts::kForgetNothingYet)}));
  // "!" and no name is said to the bot as any line is.
  EXPECT_EQ(Take({Irc("libera", "", "bob", "! привет")}, "libera"), Lines({"/bob: Ответ."}));
}

TEST_F(IrcConversationsTest, ForgetIsTakenFromAnAdminsAccountNeverFromTheNick) {
  Take({Irc("libera", "", "alice", "как дела", "alice"), Irc("libera", "", "mallory", "как дела")},
       "libera");
  const std::string said = Cp1251ToUtf8(
      Service().State().conversations.at(ConversationKey::OnIrc("libera", "", "alice")).dialogue.state.reply);
  ASSERT_EQ(said, "Глупость.");
  const std::optional<std::string> words = memory.Contents("Base\\Words.Dat");
  const struct {
    IncomingMessage message;
    std::string_view answer;
  } refused[] = {
      // Somebody who took the admin's nick, logged in to no account or another.
      {Irc("libera", "", "Alice", "!forget Глупость."), texts::kForgetNotAllowed},
      {Irc("libera", "", "Alice", "!forget Глупость.", "mallory"), texts::kForgetNotAllowed},
      // The admin's account on another network is somebody else's.
      {Irc("rusnet", "", "alice", "!forget Глупость.", "alice"), texts::kForgetNotAllowed},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message.nick + " " + c.message.account + " on " + c.message.network);
    const Lines sent = Take({c.message}, c.message.network);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].ends_with(c.answer)) << sent[0];
  }
  EXPECT_EQ(memory.Contents("Base\\Words.Dat"), words);
  // The account, in any case, under any nick: its last reply is forgotten.
  EXPECT_EQ(Take({Irc("libera", "", "alice", "!forget", "ALICE")}, "libera"),
            Lines({"/alice: " + std::string(texts::kForgotten)}));
  EXPECT_EQ(FileLines("Base\\Words.Dat"), Lines({"СЛОВА"_w, "КАК ДЕЛА^Хорошо.;"_w}));
  EXPECT_EQ(log.back(), "forgot a reply at the word of admin account ALICE on libera (1 in the "
                        "knowledge file)");
}

TEST_F(IrcConversationsTest, ARemarkComesInAPrivateQueryOnlyWhereTheNetworkAllowsIt) {
  settings.irc["rusnet"].remarks = false;
  Take({Irc("libera", "", "bob", "привет"), Irc("libera", "#c", "eve", "привет"),
        Irc("rusnet", "", "bob", "привет")},
       "libera");
  SendDueOn("rusnet");
  now += 90s;
  random.Push({89, 0});  // the silence's threshold, then Pause.Dat's line
  Service().Tick(now);
  EXPECT_TRUE(random.exhausted());
  EXPECT_EQ(SendDueOn("libera"), Lines({"/bob: Пауза."}));
  EXPECT_EQ(SendDueOn("rusnet"), Lines{});
}

TEST_F(IrcConversationsTest, AStateFileOfTheFirstVersionIsStillRead) {
  memory.Put("besedka-bot.state",
             "besedka-bot state 1\ngeneration 3\nnext_update 10\nnext_reply 2\n"
             "reply 1 5 p 0 d09ed182d0b2d0b5d1822e\n"
             "conversation 5 0 p 1 2 0 0 - - -\nend\n");
  Service();
  EXPECT_EQ(Service().NextUpdateId(), 10);
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{5, 0, "Ответ."}}));
  EXPECT_TRUE(Service().State().conversations.contains({5, 0}));
}

TEST_F(IrcConversationsTest, AListedGroupThatBecameASupergroupIsServedUnderItsNewId) {
  settings.all_chats = false;
  settings.chats = {-100};
  IncomingMessage migrated = Group(-100, 5, "");
  migrated.has_text = false;
  migrated.migrate_to_chat_id = -1000100;
  Say({migrated});
  EXPECT_EQ(Say({Group(-1000100, 5, "@besedka_bot привет")}),
            (std::vector<Sent>{{-1000100, migrated.message_id + 1, "Ответ."}}));
  // And after a restart; another group stays out.
  Restart();
  now += 2s;
  EXPECT_EQ(Say({Group(-1000100, 5, "@besedka_bot привет")}).size(), 1u);
  EXPECT_EQ(Say({Group(-200, 5, "@besedka_bot привет")}), std::vector<Sent>{});
}

}  // namespace
}  // namespace besedka::service_test
