// The chat commands: /start, /help, /forget, and one it does not know.
#include "service_fixture.h"
#include "service/service_texts.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;
namespace texts = service_texts;

class CommandsTest : public ServiceTest {
 protected:
  CommandsTest() {
    memory.Put("Base\\Words.Dat",
               test_support::CrLfLines({"СЛОВА"_w, "КАК ДЕЛА^Глупость.;Хорошо.;"_w,
                                        "ЧТО ДЕЛАЕШЬ^Глупость.;"_w}));
  }

  std::string Answer(const IncomingMessage& message) {
    now += 2s;
    const std::vector<Sent> sent = Say({message});
    return sent.size() == 1 ? sent[0].text : "(" + std::to_string(sent.size()) + " sent)";
  }
};

TEST_F(CommandsTest, StartAndHelpAnswerWithoutATurn) {
  EXPECT_EQ(Answer(Private(1, "/start")), texts::kGreeting);
  EXPECT_EQ(Answer(Private(1, "/help")), texts::kHelp);
  EXPECT_EQ(Answer(Private(1, "/HELP@besedka_bot")), texts::kHelp);
  EXPECT_EQ(Answer(Private(1, "/nosuch")), texts::kUnknownCommand);
  EXPECT_EQ(Answer(Group(-100, 5, "/help@besedka_bot")), texts::kHelp);
  EXPECT_TRUE(Service().State().conversations.empty());
  EXPECT_EQ(FileLines("Base\\W2.Dat"), Lines({"Ответ."_w}));
}

TEST_F(CommandsTest, ForgetRemovesTheReplyFromEveryKeyAtAnAdminsWord) {
  EXPECT_EQ(Answer(ReplyingTo(Private(kAdmin, "/forget"), "Глупость.")), texts::kForgotten);
  // A key left with no reply goes with it: it could answer nothing.
  EXPECT_EQ(FileLines("Base\\Words.Dat"), Lines({"СЛОВА"_w, "КАК ДЕЛА^Хорошо.;"_w}));
  EXPECT_EQ(memory.locks_held(), 0);
  EXPECT_EQ(Answer(ReplyingTo(Private(kAdmin, "/forget"), "Глупость.")), texts::kNotInKnowledge);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(CommandsTest, ForgetRefusesAndTellsWhy) {
  const struct {
    IncomingMessage message;
    std::string_view answer;
  } cases[] = {
      {ReplyingTo(Private(8, "/forget"), "Глупость."), texts::kForgetNotAllowed},
      {ReplyingTo(Group(-100, 8, "/forget"), "Глупость."), texts::kForgetNotAllowed},
      {Private(kAdmin, "/forget"), texts::kForgetNeedsReply},
      {ReplyingTo(Private(kAdmin, "/forget"), "Ответ."), texts::kNotInKnowledge},
  };
  const std::optional<std::string> words = memory.Contents("Base\\Words.Dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.text);
    EXPECT_EQ(Answer(c.message), c.answer);
  }
  EXPECT_EQ(memory.Contents("Base\\Words.Dat"), words);
}

TEST_F(CommandsTest, ForgetThatCannotSaveSaysSoAndChangesNothing) {
  files.FailWrite("Base\\Words.Dat");
  const std::optional<std::string> words = memory.Contents("Base\\Words.Dat");
  EXPECT_EQ(Answer(ReplyingTo(Private(kAdmin, "/forget"), "Глупость.")), texts::kForgetFailed);
  EXPECT_EQ(memory.Contents("Base\\Words.Dat"), words);
  EXPECT_EQ(log, Lines({"cannot forget a reply: Cannot create file Base\\Words.Dat"}));
}

}  // namespace
}  // namespace besedka::service_test
