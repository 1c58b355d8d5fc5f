// A whole scripted conversation on a small phrase base, checked down to the
// bytes of the files it leaves and the log block of its Exit.
#include "rich_text/rich_text.h"
#include "engine_fixture.h"
#include "rich_text_of.h"

namespace besedka::engine_test {
namespace {

class ConversationTest : public EngineTest {};

TEST_F(ConversationTest, TwelveTurnsThenExit) {
  Put("Base\\Words.Dat", W({"Фразы", "ПРИВЕТ^Привет!;Здравствуй.;",
                            "КАК ДЕЛА?^Хорошо.;Нормально.;", "ЧТО ДЕЛАЕШЬ?^Болтаю с тобой.;"}));
  Put("Base\\W2.Dat", W({"Понятно.", "Интересно.", "Расскажи ещё."}));
  const char* long_story =
      "я хочу рассказать тебе очень длинную историю про то, как я ходил в лес "
      "за грибами и нашёл там огромный белый гриб";

  const struct {
    const char* typed;
    std::vector<int> draws;  // the die first, when the turn gets that far
    const char* reply;
    bool farewell;
  } turns[] = {
      {"привет", {1, 0}, "Привет!", false},                     // lookup
      {"как дела?", {1, 1}, "Нормально.", false},                // lookup
      {"а у тебя?", {1, 1}, "А ты как думаешь?", false},         // W1; filed into W2
      {"думаю, хорошо", {1, 2}, "Расскажи ещё.", false},        // W2; filed into W1
      {"что делаешь?", {1, 0}, "Болтаю с тобой.", false},        // lookup
      {"что делаешь?", {0}, "Ты повторяешься.", false},          // repeat
      {"ты дурак", {0}, "Не ругайся.", false},                   // abuse
      {"не ругайся.", {1, 3}, "А у тебя?", false},               // learned under its own key
      {"всё хорошо", {1, 0}, "Понятно.", false},                 // recorded under А У ТЕБЯ?
      {long_story, {0, 0}, "Как длинно.", false},                // die 1, long input
      {"а у тебя?", {1, 0}, "Всё хорошо.", false},               // the learned reply
      {"пока", {1, 1}, "Интересно.", true},                      // recorded under ВСЁ ХОРОШО.
  };
  Lines transcript;
  for (const auto& turn : turns) {
    for (int draw : turn.draws) random.Push({draw});
    SayOutcome outcome = SayOk(turn.typed);
    EXPECT_EQ(LastReply(), Utf8ToCp1251(turn.reply)) << turn.typed;
    EXPECT_EQ(outcome.farewell, turn.farewell) << turn.typed;
    EXPECT_TRUE(random.exhausted()) << turn.typed;
    transcript.push_back("USER:     " + dialogue.Chat().Get(dialogue.Chat().Count() - 2));
    transcript.push_back("CPU:     " + Utf8ToCp1251(turn.reply));
  }
  EXPECT_EQ(dialogue.Transcript().Lines(), transcript);

  const Lines words = W({"Фразы", "ПРИВЕТ^Привет!;Здравствуй.;",
                         "КАК ДЕЛА?^Хорошо.;Нормально.;", "ЧТО ДЕЛАЕШЬ?^Болтаю с тобой.;",
                         "ДУМАЮ, ХОРОШО.^", "НЕ РУГАЙСЯ.^Не ругайся.;",
                         "А У ТЕБЯ?^Всё хорошо.;", "ПОКА.^", "ВСЁ ХОРОШО.^Пока.;"});
  const Lines w1 = W({"Не знаю.", "А ты как думаешь?", "Думаю, хорошо.", "Всё хорошо."});
  const Lines w2 = W({"Понятно.", "Интересно.", "Расскажи ещё.", "А у тебя?", "Не ругайся.",
                      "Пока."});
  EXPECT_EQ(FileLines("Base\\Words.Dat"), words);
  EXPECT_EQ(FileLines("Base\\W1.Dat"), w1);
  EXPECT_EQ(FileLines("Base\\W2.Dat"), w2);
  EXPECT_EQ(*memory.Contents("Base\\Words.Dat"), test_support::RichTextOf(words));
  EXPECT_EQ(*memory.Contents("Base\\W1.Dat"), test_support::RichTextOf(w1));
  EXPECT_EQ(*memory.Contents("Base\\W2.Dat"), test_support::RichTextOf(w2));
  // The lists that are only read stay as they were provided.
  EXPECT_EQ(*memory.Contents("Base\\X.Dat"), CrLfLines(W({"Не ругайся."})));

  ASSERT_TRUE(dialogue.Exit().ok());
  Lines block = {"", std::string(80, '-'), std::string(22, ' ') + std::string(30, '_'),
                 std::string(22, ' ') + "Дата - 13.12.2024   |   Время -9:05:07"_w,
                 std::string(22, ' ') + std::string(30, '~'),
                 "//Загружено фраз выученных программой: 8"_w};
  block.insert(block.end(), transcript.begin(), transcript.end());
  block.push_back(std::string(53, '='));
  EXPECT_EQ(FileLines("Base\\Log.Tovrel"), block);
}

}  // namespace
}  // namespace besedka::engine_test
