// The question and statement fallback: which list answers, where the phrase
// is filed, and whether learning follows.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

struct FallbackCase {
  const char* what;
  std::string prev_reply;
  const char* typed;
  Lines w1_before, w2_before;
  int draw;
  std::string reply;
  Lines w1_after, w2_after;
  bool learned;  // a key line was added to Words.Dat
};

class FallbackTest : public EngineTest {};

TEST_F(FallbackTest, OutcomeTable) {
  const Lines w1 = W({"Не знаю.", "А ты как думаешь?"});
  const Lines w2 = W({"Понятно.", "Интересно."});
  auto with = [](Lines lines, const std::string& line) {
    lines.push_back(line);
    return lines;
  };
  const FallbackCase cases[] = {
      {"a question, no previous reply", "", "как дела?", w1, w2, 1, "А ты как думаешь?"_w,
       w1, w2, false},
      {"a question mark not at the end is a statement", "", "что? ну ладно", w1, w2, 1,
       "Интересно."_w, w1, w2, false},
      {"present in the source list: not filed, learned", "Скажи."_w, "интересно.", w1, w2,
       0, "Понятно."_w, w1, w2, true},
      {"after a reply with ? anywhere: filed into W1", "Ты тут? Скажи честно."_w, "да",
       w1, w2, 0, "Понятно."_w, with(w1, "Да."_w), w2, true},
      {"after a reply without ?: filed into W2", "Скажи."_w, "как дела?", w1, w2, 0,
       "Не знаю."_w, w1, with(w2, "Как дела?"_w), true},
      {"line 0 is not looked at", "Ну."_w, "понятно.", w1, w2, 0, "Понятно."_w, w1,
       with(w2, "Понятно."_w), true},
      {"present only in the target list: filed again", "Почему?"_w, "не знаю.",
       W({"Хм?", "Не знаю."}), w2, 0, "Понятно."_w, W({"Хм?", "Не знаю.", "Не знаю."}), w2,
       true},
      {"case counts", "Ну."_w, "привет", w1, W({"Понятно.", "ПРИВЕТ."}), 0, "Понятно."_w,
       w1, W({"Понятно.", "ПРИВЕТ.", "Привет."}), true},
      {"; and ^ are filed unchanged", "Ну."_w, "а;б^в", w1, w2, 0, "Понятно."_w, w1,
       with(w2, "А;б^в."_w), true},
      {"no previous reply, present: learned", "", "интересно.", w1, w2, 0, "Понятно."_w,
       w1, w2, true},
      {"an empty source list", "Ну."_w, "привет", w1, {}, 0, "", w1, W({"Привет."}), true},
  };
  for (const FallbackCase& c : cases) {
    Put("Base\\Words.Dat", W({"Фразы"}));
    Put("Base\\W1.Dat", c.w1_before);
    Put("Base\\W2.Dat", c.w2_before);
    ScriptedRandom script;
    script.Push({1, c.draw});  // the die shows 2
    Dialogue turn(files, script, clock);
    turn.MutableState().prev_reply = c.prev_reply;
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.what << ": " << outcome.error;
    EXPECT_EQ(turn.Chat().Get(1), c.reply) << c.what;
    EXPECT_EQ(FileLines("Base\\W1.Dat"), c.w1_after) << c.what;
    EXPECT_EQ(FileLines("Base\\W2.Dat"), c.w2_after) << c.what;
    EXPECT_EQ(FileLines("Base\\Words.Dat").size(), c.learned ? 2u : 1u) << c.what;
    // The draw is over the source list's lines.
    const bool question = Utf8ToCp1251(c.typed).back() == '?';
    const int source_lines = static_cast<int>((question ? c.w1_before : c.w2_before).size());
    EXPECT_EQ(script.ranges(), (std::vector<int>{6, source_lines})) << c.what;
  }
}

TEST_F(FallbackTest, IdleRemarkDoesNotCountAsPreviousReply) {
  SetPrevReply("Скажи."_w);
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89, 0});  // threshold 90, the remark "Ну что молчишь?"
  ASSERT_TRUE(dialogue.IdleTick().remarked);
  SayOk("да");
  // Filed by the turn's reply, which had no "?", not by the remark's.
  EXPECT_EQ(FileLines("Base\\W2.Dat"), W({"Понятно.", "Интересно.", "Да."}));
  EXPECT_EQ(FileLines("Base\\W1.Dat"), W({"Не знаю.", "А ты как думаешь?"}));
}

}  // namespace
}  // namespace besedka::engine_test
