// Conversations in private chats and in groups: each a dialogue of its own
// over the one phrase base, in the order of the updates.
#include "service_fixture.h"
#include "service/service_texts.h"

namespace besedka::service_test {
namespace {

class ConversationsTest : public ServiceTest {
 protected:
  ConversationsTest() {
    // A key whose replies grow as people answer the reply "Ответ.".
    memory.Put("Base\\Words.Dat", test_support::CrLfLines({"СЛОВА"_w, "ОТВЕТ.^"_w}));
  }
};

TEST_F(ConversationsTest, PrivateChatsAreDialoguesOfTheirOwnOverOneBase) {
  EXPECT_EQ(Say({Private(1, "привет"), Private(2, "привет")}),
            (std::vector<Sent>{{1, 0, "Ответ."}, {2, 0, "Ответ."}}));
  // Chat 1 answers its own previous reply; chat 2 had not repeated itself.
  now += std::chrono::seconds(2);
  EXPECT_EQ(Say({Private(1, "хорошо"), Private(2, "привет")}),
            (std::vector<Sent>{{1, 0, "Ответ."}, {2, 0, "Повтор."}}));
  EXPECT_EQ(FileLines("Base\\Words.Dat"), Lines({"СЛОВА"_w, "ХОРОШО.^"_w, "ОТВЕТ.^Хорошо.;"_w}));
  // What chat 1 taught answers chat 2 at its next turn.
  now += std::chrono::seconds(2);
  EXPECT_EQ(Say({Private(2, "ответ.")}), (std::vector<Sent>{{2, 0, "Хорошо."}}));
}

TEST_F(ConversationsTest, AGroupAnswersOnlyWhatIsAddressedToIt) {
  const struct {
    const char* text;
    bool replies_to_bot;
    const char* said;  // the phrase as the turn took it; null: not answered
  } cases[] = {
      {"@besedka_bot, привет", false, "Привет."},
      {"@BESEDKA_BOT: привет", false, "Привет."},
      {"ну @besedka_bot как дела", false, "Ну как дела."},
      {"привет всем", false, nullptr},
      {"@besedka_bot2 привет", false, nullptr},
      {"@other_bot привет", false, nullptr},
      {"ну и ну", true, "Ну и ну."},
      {"/help@other_bot", true, nullptr},
  };
  std::int64_t user = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    now += std::chrono::seconds(3);  // past the pace of one message a second in a chat
    IncomingMessage message = Group(-100, ++user, c.text);
    if (c.replies_to_bot) message = ReplyingTo(message, "Пауза.");
    const std::vector<Sent> sent = Say({message});
    const auto conversation = Service().State().conversations.find({-100, user});
    if (c.said == nullptr) {
      EXPECT_EQ(sent, std::vector<Sent>{});
      EXPECT_EQ(conversation, Service().State().conversations.end());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].reply_to, message.message_id);
    ASSERT_NE(conversation, Service().State().conversations.end());
    EXPECT_EQ(Cp1251ToUtf8(conversation->second.dialogue.transcript.Get(0)),
              std::string("USER:     ") + c.said);
  }
  // Only the answer to the bot's message was learned; nothing said around it.
  EXPECT_EQ(FileLines("Base\\W2.Dat"), Lines({"Ответ."_w, "Ну и ну."_w}));
}

TEST_F(ConversationsTest, AReplyToTheBotInAGroupIsLearnedAsAnAnswerToThatMessage) {
  // Two people in one group; the second answers a line the bot wrote to
  // the first.
  Say({Group(-100, 5, "@besedka_bot привет")});
  Say({ReplyingTo(Group(-100, 6, "хорошо"), "Ответ.")});
  EXPECT_EQ(FileLines("Base\\Words.Dat"), Lines({"СЛОВА"_w, "ХОРОШО.^"_w, "ОТВЕТ.^Хорошо.;"_w}));
  EXPECT_EQ(FileLines("Base\\W2.Dat"), Lines({"Ответ."_w, "Хорошо."_w}));
  EXPECT_EQ(Service().State().conversations.size(), 2u);
}

TEST_F(ConversationsTest, TheTextOfATurnIsHeldToTheInputLinesRules) {
  const std::string long_line(300, 'x');
  Say({Private(1, "раз\nдва\tтри\x07 日"), Private(2, long_line)});
  const auto& conversations = Service().State().conversations;
  EXPECT_EQ(conversations.at({1, 0}).dialogue.transcript.Get(0), "USER:     Раз два три ?"_w);
  EXPECT_EQ(conversations.at({2, 0}).dialogue.chat.Get(0).size(), 256u);  // 255 and the full stop
}

TEST_F(ConversationsTest, MessagesWithoutTextEditsAndRepeatedUpdatesAreNotTurns) {
  IncomingMessage sticker = Private(1, "");
  sticker.has_text = false;
  IncomingMessage group_sticker = ReplyingTo(Group(-100, 5, ""), "Ответ.");
  group_sticker.has_text = false;
  IncomingMessage edited = Private(1, "привет");
  edited.edited = true;
  const IncomingMessage hello = Private(1, "привет");
  EXPECT_EQ(Say({sticker, group_sticker, edited, hello, hello}),
            (std::vector<Sent>{{1, 0, std::string(service_texts::kTextOnly)}}));
  now += std::chrono::seconds(1);
  EXPECT_EQ(SendDue(), (std::vector<Sent>{{1, 0, "Ответ."}}));
  EXPECT_EQ(Service().State().conversations.at({1, 0}).dialogue.transcript.Count(), 2);
  EXPECT_EQ(Service().NextUpdateId(), hello.update_id + 1);
}

TEST_F(ConversationsTest, AChatOutsideTheListIsNeitherAnsweredNorLearned) {
  settings.all_chats = false;
  settings.chats = {2};
  EXPECT_EQ(Say({Private(1, "привет"), Private(1, "как дела"), Private(2, "привет")}),
            (std::vector<Sent>{{2, 0, "Ответ."}}));
  EXPECT_FALSE(Service().State().conversations.contains({1, 0}));
}

TEST_F(ConversationsTest, AnEmptyReplyIsSentAsAnEllipsisAndKeptEmptyInTheTranscript) {
  memory.Put("Base\\W2.Dat", "");
  EXPECT_EQ(Say({Private(1, "привет")}), (std::vector<Sent>{{1, 0, "…"}}));
  EXPECT_EQ(Service().State().conversations.at({1, 0}).dialogue.transcript.Get(1),
            "CPU:     ");
}

TEST_F(ConversationsTest, AFailedTurnIsReportedOnceAndAnswersNothing) {
  files.FailRead("Base\\Povtor.Dat");
  Say({Private(1, "привет")});
  now += std::chrono::seconds(1);
  EXPECT_EQ(Say({Private(1, "привет"), Private(1, "привет")}), std::vector<Sent>{});
  EXPECT_EQ(log, Lines({"a turn failed: Cannot open file Base\\Povtor.Dat"}));
}

}  // namespace
}  // namespace besedka::service_test
