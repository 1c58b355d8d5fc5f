// What a farewell and a silence become in a chat: the log block, a remark,
// a conversation closed.
#include "service_fixture.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;

class SilenceAndFarewellTest : public ServiceTest {};

TEST_F(SilenceAndFarewellTest, AFarewellWritesTheBlockAndTheConversationStartsAnew) {
  Say({Private(1, "привет")});
  now += 2s;
  EXPECT_EQ(Say({Private(1, "пока")}), (std::vector<Sent>{{1, 0, "Ответ."}}));
  const Lines log = LogUtf8();
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[5], "//Загружено фраз выученных программой: 1");
  EXPECT_EQ(log[6], "USER:     Привет.");
  EXPECT_EQ(log[8], "USER:     Пока.");
  EXPECT_EQ(log[10], std::string(53, '='));
  EXPECT_TRUE(Service().State().conversations.empty());
  // As a new run: no previous reply, so the next phrase is not filed.
  now += 2s;
  Say({Private(1, "как дела")});
  EXPECT_EQ(FileLines("Base\\W2.Dat"), Lines({"Ответ."_w, "Пока."_w}));
}

TEST_F(SilenceAndFarewellTest, ALongSilenceClosesTheConversationWithItsBlock) {
  settings.remarks = false;
  Say({Private(1, "привет"), Group(-100, 5, "@besedka_bot привет")});
  Wait(12h - 1s);
  EXPECT_EQ(Service().State().conversations.size(), 2u);
  EXPECT_EQ(FileLines("Base\\Log.Tovrel"), Lines{});
  Wait(1s);
  EXPECT_TRUE(Service().State().conversations.empty());
  EXPECT_EQ(LogUtf8().size(), 2 * 9u);
}

TEST_F(SilenceAndFarewellTest, ARemarkComesOnceInASilenceOfAPrivateChat) {
  Say({Private(1, "привет"), Group(-100, 5, "@besedka_bot привет")});
  EXPECT_EQ(Wait(59s), std::vector<Sent>{});
  // The tick of second 60 draws 61 (60 + 1) as its threshold: not yet.
  random.Push({60});
  EXPECT_EQ(Wait(1s), std::vector<Sent>{});
  // Second 61 draws 60: the remark, from Pause.Dat's line 0.
  random.Push({59, 0});
  EXPECT_EQ(Wait(1s), (std::vector<Sent>{{1, 0, "Пауза."}}));
  // No other remark in this silence, however long it lasts.
  EXPECT_EQ(Wait(10min), std::vector<Sent>{});
  EXPECT_TRUE(random.exhausted());
  // The next phrase is learned as an answer to the last reply, not to the remark.
  Say({Private(1, "хорошо")});
  EXPECT_EQ(FileLines("Base\\W2.Dat"), Lines({"Ответ."_w, "Хорошо."_w}));
  // A new silence may bring a new remark.
  random.Push({89, 0});
  EXPECT_EQ(Wait(90s), (std::vector<Sent>{{1, 0, "Пауза."}}));
}

TEST_F(SilenceAndFarewellTest, NoRemarkWhenTheSettingTurnsThemOff) {
  settings.remarks = false;
  Say({Private(1, "привет")});
  const int draws = random.draws_made();
  EXPECT_EQ(Wait(2h), std::vector<Sent>{});
  EXPECT_EQ(random.draws_made(), draws);
}

TEST_F(SilenceAndFarewellTest, AChatThatRefusesTheBotDropsItsRepliesAndIsClosed) {
  Say({Private(1, "привет")});
  Service().TakeUpdates({Private(1, "как дела"), Private(2, "привет")}, now);
  Service().ChatGone(1);
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{2, 0, "Ответ."}}));
  EXPECT_FALSE(Service().State().conversations.contains({1, 0}));
  EXPECT_EQ(LogUtf8().size(), 11u);  // both turns
}

TEST_F(SilenceAndFarewellTest, AGroupThatBecomesASupergroupKeepsItsConversations) {
  Say({Group(-100, 5, "@besedka_bot привет")});
  IncomingMessage migrated = Group(-100, 5, "");
  migrated.has_text = false;
  migrated.migrate_to_chat_id = -1000100;
  now += 2s;
  Say({migrated, Group(-1000100, 5, "@besedka_bot привет")});
  const auto& conversations = Service().State().conversations;
  ASSERT_EQ(conversations.size(), 1u);
  // The same conversation: the phrase repeated is answered as a repeat.
  EXPECT_EQ(conversations.begin()->first, (ConversationKey{-1000100, 5}));
  EXPECT_EQ(conversations.begin()->second.dialogue.state.reply, "Повтор."_w);
}

}  // namespace
}  // namespace besedka::service_test
