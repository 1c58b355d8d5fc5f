// The knowledge lookup and the choice of a reply, on small knowledge files.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

struct LookupCase {
  const char* what;
  Lines words;             // Words.Dat, line 0 first
  const char* typed;
  std::vector<int> draws;  // after the die
  std::string reply;
  std::vector<int> ranges;  // n of every draw, the die's 6 first
};

class LookupTest : public EngineTest {
 protected:
  void Run(const LookupCase& c) {
    Put("Base\\Words.Dat", c.words);
    const std::string before = *memory.Contents("Base\\Words.Dat");
    ScriptedRandom script;
    script.Push({1});  // the die shows 2: no long-input test
    for (int draw : c.draws) script.Push({draw});
    Dialogue turn(files, script, clock);
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.what << ": " << outcome.error;
    EXPECT_EQ(turn.Chat().Get(1), c.reply) << c.what;
    EXPECT_EQ(script.ranges(), c.ranges) << c.what;
    // A first turn has no previous reply: nothing is written.
    EXPECT_EQ(*memory.Contents("Base\\Words.Dat"), before) << c.what;
  }
};

const std::string kStatement = "Понятно."_w;  // line 0 of W2.Dat: the fallback
const std::string kQuestion = "Не знаю."_w;   // line 0 of W1.Dat

TEST_F(LookupTest, FirstKeyFoundInTheInputAnswers) {
  const LookupCase cases[] = {
      {"first reply", W({"Фразы", "КАК ДЕЛА?^Хорошо.;Отлично.;"}), "как дела?", {0},
       "Хорошо."_w, {6, 2}},
      {"second reply", W({"Фразы", "КАК ДЕЛА?^Хорошо.;Отлично.;"}), "как дела?", {1},
       "Отлично."_w, {6, 2}},
      {"key inside the input", W({"Фразы", "КАК ДЕЛА?^Хорошо.;Отлично.;"}),
       "ну как дела?", {0}, "Хорошо."_w, {6, 2}},
      {"uppercase input", W({"Фразы", "КАК ДЕЛА?^Хорошо.;Отлично.;"}),
       "КАК ДЕЛА? А У ТЕБЯ?", {1}, "Отлично."_w, {6, 2}},
      {"input lacks the key's question mark", W({"Фразы", "КАК ДЕЛА?^Хорошо.;"}),
       "как дела", {0}, kStatement, {6, 2}},
      {"a key without replies is passed over",
       W({"Фразы", "ПРИВЕТ.^", "ПРИВЕТ.^Здравствуй.;"}), "привет.", {0}, "Здравствуй."_w,
       {6, 1}},
      {"the lower line number wins",
       W({"Фразы", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;", "ДЕЛА?^Нормально.;", "ЛУНА^Ночь.;",
          "СОЛНЦЕ^День.;", "МОРЕ^Вода.;", "КАК ДЕЛА?^Хорошо.;"}),
       "как дела?", {0}, "Нормально."_w, {6, 1}},
      {"key with its full stop, input without", W({"Фразы", "ПРИВЕТ.^Здравствуй.;"}),
       "привет", {0}, kStatement, {6, 2}},
      {"key with its full stop, input with", W({"Фразы", "ПРИВЕТ.^Здравствуй.;"}),
       "привет. как дела", {0}, "Здравствуй."_w, {6, 1}},
      {"key inside a longer word", W({"Фразы", "ДА.^Верно.;"}), "правда.", {0},
       "Верно."_w, {6, 1}},
      {"Latin letters keep their case", W({"Фразы", "OK.^Хорошо.;"}), "OK.", {0},
       "Хорошо."_w, {6, 1}},
      {"Latin lowercase does not match", W({"Фразы", "OK.^Хорошо.;"}), "ok.", {0},
       kStatement, {6, 2}},
      {"broken partial match", W({"Фразы", "АБ^Да.;"}), "ааб", {0}, kStatement, {6, 2}},
      {"match after a mismatch", W({"Фразы", "АБ^Да.;"}), "ваб", {0}, "Да."_w, {6, 1}},
      {"key longer than the input", W({"Фразы", "ПРИВЕТ КАК ДЕЛА^Ок.;"}), "привет", {0},
       kStatement, {6, 2}},
      {"line 0 never answers", W({"ПРИВЕТ^Нулевая.;"}), "привет", {0}, kStatement,
       {6, 2}},
      {"one reply", W({"Фразы", "КТО ТЫ?^Я бот.;"}), "кто ты?", {0}, "Я бот."_w, {6, 1}},
      {"a caret inside a reply", W({"Фразы", "ПРИВЕТ.^Ну ^_^ привет.;"}), "привет.", {0},
       "Ну ^_^ привет."_w, {6, 1}},
      {"a ; in the key, first reply", W({"Фразы", "НУ; ЛАДНО.^Пока.;"}), "ну; ладно.",
       {0}, "Пока."_w, {6, 2}},
      {"a ; in the key, second reply", W({"Фразы", "НУ; ЛАДНО.^Пока.;"}), "ну; ладно.",
       {1}, " ЛАДНО.^Пока."_w, {6, 2}},
      {"empty reply between two: first", W({"Фразы", "КТО?^Я.;;Он.;"}), "кто?", {0},
       "Я."_w, {6, 3}},
      {"empty reply between two: takes the ;", W({"Фразы", "КТО?^Я.;;Он.;"}), "кто?", {1},
       ";Он."_w, {6, 3}},
      {"empty reply between two: third", W({"Фразы", "КТО?^Я.;;Он.;"}), "кто?", {2},
       "Он."_w, {6, 3}},
      {"a caret at position 1 belongs to the key", W({"Фразы", "^ПРИВЕТ^Ответ.;"}),
       "^привет", {0}, "Ответ."_w, {6, 1}},
      {"a key starting with a caret is not in the plain word",
       W({"Фразы", "^ПРИВЕТ^Ответ.;"}), "привет", {0}, kStatement, {6, 2}},
      {"the last key line answers after all others",
       W({"Фразы", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;", "ЛУНА^Ночь.;", "ВСЁ ХОРОШО^Рад.;"}),
       "у меня всё хорошо", {0}, "Рад."_w, {6, 1}},
      {"a question falls back to the question list", W({"Фразы", "ЛУНА^Ночь.;"}),
       "что?", {0}, kQuestion, {6, 2}},
      {"an empty knowledge file", {}, "привет", {0}, kStatement, {6, 2}},
  };
  for (const LookupCase& c : cases) Run(c);
}

// Lines the program never writes: they are passed over, or their reply ends
// at the end of the line; nothing beyond the line is read.
TEST_F(LookupTest, LinesOfOtherShapesNeverReadPastTheirEnd) {
  const LookupCase cases[] = {
      {"a reply without its ;", W({"Фразы", "КЛЮЧ^Ответ"}), "ключ", {0}, "Ответ"_w,
       {6, 0}},
      {"the last reply empty", W({"Фразы", "КЛЮЧ^А.;;"}), "ключ", {1}, ";"_w, {6, 2}},
      {"lines without a caret, an empty line, a lone caret",
       W({"Фразы", "ПРИВЕТ", "", "^", "^ПРИВЕТ", "П^", "ПРИВЕТ^Да.;"}), "привет", {0},
       "Да."_w, {6, 1}},
  };
  for (const LookupCase& c : cases) Run(c);
}

TEST_F(LookupTest, KnowledgeFileIsReadAfreshOnEveryTurn) {
  Put("Base\\Words.Dat", W({"Фразы", "ЛУНА^Ночь.;"}));
  SayOk("луна");
  EXPECT_EQ(LastReply(), "Ночь."_w);
  Put("Base\\Words.Dat", W({"Фразы", "ЛУНА^Светит.;"}));
  SayOk("луна!");
  EXPECT_EQ(LastReply(), "Светит."_w);
}

// Over a file system that tells stamps: answers read no file while the base
// is unchanged, not even right after a turn saved what it learned; a change
// by another program and what a turn learned are seen by the next turn.
TEST_F(LookupTest, AnswersReadNothingWhileTheBaseIsUnchanged) {
  Put("Base\\Words.Dat", W({"Фразы", "ЛУНА^Ночь.;", "НОЧЬ.^"}));
  Dialogue stamped(memory, random, clock);
  auto say = [&](std::string_view utf8) {
    EXPECT_TRUE(stamped.Say(Utf8ToCp1251(utf8)).completed) << utf8;
    return stamped.Chat().Get(stamped.Chat().Count() - 1);
  };
  EXPECT_EQ(say("луна"), "Ночь."_w);
  int reads = memory.reads();
  EXPECT_EQ(say("луна!"), "Ночь."_w);
  EXPECT_EQ(say("ну луна"), "Ночь."_w);
  EXPECT_EQ(memory.reads(), reads);

  Put("Base\\Words.Dat", W({"Фразы", "ЛУНА^Светит.;", "СВЕТИТ.^"}));
  EXPECT_EQ(say("луна"), "Светит."_w);

  say("ярко.");  // learned under "СВЕТИТ.", whose line moves to the end
  reads = memory.reads();
  EXPECT_EQ(say("светит."), "Ярко."_w);
  EXPECT_EQ(memory.reads(), reads);
  EXPECT_EQ(FileLines("Base\\Words.Dat"),
            W({"Фразы", "ЛУНА^Светит.;", "ЯРКО.^", "СВЕТИТ.^Ярко.;"}));
}

}  // namespace
}  // namespace besedka::engine_test
