// The Say command: normalization, the order of the stages, the output, the
// state update, the repeat and long-input stages and the farewell detection.
#include <algorithm>

#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

class PipelineTest : public EngineTest {};

TEST_F(PipelineTest, ShowsThePhraseAndMatchesTheUppercasedInput) {
  const struct {
    const char* typed;
    const char* input_upper;
    const char* phrase;
  } cases[] = {
      {"привет", "ПРИВЕТ", "Привет."},
      {"как дела?", "КАК ДЕЛА?", "Как дела?"},
      {"ну, ладно,", "НУ, ЛАДНО,", "Ну, ладно."},
      {"да,,", "ДА,,", "Да,."},
      {"ёлка!", "ЁЛКА!", "Ёлка!"},
      {"ok", "ok", "ok."},
      {" привет", " ПРИВЕТ", " привет."},
      {"я", "Я", "Я."},
      {"ну ", "НУ ", "Ну ."},
  };
  for (const auto& c : cases) {
    Dialogue turn(files, random, clock);
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.typed << ": " << outcome.error;
    EXPECT_EQ(turn.Chat().Get(0), Utf8ToCp1251(c.phrase)) << c.typed;
    EXPECT_EQ(turn.State().input_upper, Utf8ToCp1251(c.input_upper)) << c.typed;
  }
}

TEST_F(PipelineTest, EmptyInputDoesNothingAtAll) {
  dialogue.MutableState().idle_ticks = 12;
  SayOutcome outcome = dialogue.Say("");
  EXPECT_FALSE(outcome.completed);
  EXPECT_FALSE(outcome.farewell);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(random.reseeds(), 0);
  EXPECT_EQ(random.draws_made(), 0);
  EXPECT_EQ(files.locks_asked(), 0);
  EXPECT_TRUE(files.calls().empty());
  EXPECT_EQ(dialogue.Chat().Count(), 0);
  EXPECT_EQ(dialogue.State().idle_ticks, 12);
}

TEST_F(PipelineTest, OutputsBothLinesRecordsThemAndRemembersTheReply) {
  dialogue.MutableState().idle_ticks = 33;
  random.Push({1, 1});  // the die shows 2; W2.Dat line 1
  SayOutcome outcome = SayOk("привет");
  EXPECT_FALSE(outcome.farewell);
  const auto& lines = dialogue.Chat().Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Привет."_w);
  EXPECT_EQ(lines[0].speaker, Speaker::kUser);
  EXPECT_EQ(lines[1].text, "Интересно."_w);
  EXPECT_EQ(lines[1].speaker, Speaker::kProgram);
  EXPECT_EQ(dialogue.Transcript().Lines(),
            Lines({"USER:     Привет."_w, "CPU:     Интересно."_w}));
  const DialogueState& state = dialogue.State();
  EXPECT_EQ(state.reply, "Интересно."_w);
  EXPECT_EQ(state.prev_reply, "Интересно."_w);
  EXPECT_EQ(state.idle_ticks, 0);
  EXPECT_EQ(random.reseeds(), 1);
}

TEST_F(PipelineTest, HoldsTheBaseLockForEveryFileAccessOfTheTurn) {
  SetPrevReply("Ну?"_w);
  SayOk("привет");
  ASSERT_GT(files.calls().size(), 2u);
  EXPECT_EQ(files.calls().front(), "lock");
  EXPECT_EQ(files.calls().back(), "unlock");
  EXPECT_TRUE(AllUnderLock(files.calls()));
  EXPECT_EQ(files.locks_asked(), 1);
  EXPECT_EQ(memory.locks_held(), 0);
}

TEST_F(PipelineTest, GoesOnWithoutALockWhenNoneCanBeHad) {
  files.RefuseLock();
  SetPrevReply("Ну."_w);
  SayOk("привет");
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"Фразы", "ПРИВЕТ.^"}));
}

TEST_F(PipelineTest, RepeatOfThePreviousUserLine) {
  SayOk("привет");
  random.Push({0});
  SayOk("привет");
  EXPECT_EQ(LastReply(), "Ты повторяешься."_w);
  EXPECT_EQ(random.ranges().back(), 1);  // one draw over Povtor.Dat, no die
  SayOk("привет!");  // shown as Привет! : no repeat
  EXPECT_NE(LastReply(), "Ты повторяешься."_w);
}

TEST_F(PipelineTest, NewDialogueEmptiesTheViewsSoNothingIsARepeat) {
  SayOk("привет");
  const DialogueState before = dialogue.State();
  dialogue.NewDialogue();
  EXPECT_EQ(dialogue.Chat().Count(), 0);
  EXPECT_EQ(dialogue.Transcript().Count(), 0);
  EXPECT_EQ(dialogue.State().prev_reply, before.prev_reply);
  SayOk("привет");
  EXPECT_NE(LastReply(), "Ты повторяешься."_w);
  EXPECT_EQ(dialogue.Transcript().Count(), 2);
}

TEST_F(PipelineTest, AfterAnIdleRemarkTheReplyBeforeItCountsAsTheUserLine) {
  SayOk("привет");  // answered Понятно.
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89, 0});
  ASSERT_TRUE(dialogue.IdleTick().remarked);
  SayOk("привет");  // the own phrase again: no repeat now
  EXPECT_NE(LastReply(), "Ты повторяешься."_w);
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89, 0});
  ASSERT_TRUE(dialogue.IdleTick().remarked);
  SayOk("понятно");  // the reply shown before the remark, normalized
  EXPECT_EQ(LastReply(), "Ты повторяешься."_w);
}

TEST_F(PipelineTest, SingleLineInTheChatViewIsNoPreviousUserLine) {
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89, 0});
  ASSERT_TRUE(dialogue.IdleTick().remarked);
  ASSERT_EQ(dialogue.Chat().Count(), 1);
  SayOk("ну что молчишь?");  // equal to the one line shown, line -1 is empty
  EXPECT_NE(LastReply(), "Ты повторяешься."_w);
}

TEST_F(PipelineTest, DieDecidesWhetherLongInputIsTested) {
  const std::string typed_109(109, "о"_w[0]);  // shown with its full stop: 110
  const std::string typed_108 = typed_109.substr(1);
  for (int draw = 0; draw < 6; ++draw) {
    const int die = draw + 1;
    for (const std::string* typed : {&typed_108, &typed_109}) {
      ScriptedRandom script;
      script.Push({draw, 0});
      Dialogue turn(files, script, clock);
      ASSERT_TRUE(turn.Say(*typed).completed);
      const bool long_input = turn.Chat().Get(0).size() >= 110;
      const bool expected = long_input && die != 2 && die != 6;
      EXPECT_EQ(turn.Chat().Get(1) == "Как длинно."_w, expected)
          << "die " << die << ", phrase of " << turn.Chat().Get(0).size();
      EXPECT_EQ(script.ranges(), (std::vector<int>{6, expected ? 1 : 2}));
    }
  }
}

TEST_F(PipelineTest, FarewellIsTheUppercasedInputEqualToAListedFarewell) {
  const struct {
    const char* typed;
    bool farewell;
  } cases[] = {
      {"пока", true},       {"Пока.", true},       {"ПОКА!", true},
      {"пока!!", false},    {"пока,", false},      {" пока", false},
      {"все пока", false},  {"всё пока", true},    {"алоха", false},
      {"алоха!", true},     {"алоха.", true},      {"до свидания", true},
      {"ладно, пока", true}, {"пока-пока!", true},  {"прощай", true},
      {"ну пока", true},    {"пока пока", false},
  };
  for (const auto& c : cases) {
    Dialogue turn(files, random, clock);
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.typed;
    EXPECT_EQ(outcome.farewell, c.farewell) << c.typed;
    EXPECT_EQ(turn.Chat().Count(), 2) << c.typed;  // answered and shown like any turn
  }
}

// Every farewell, typed in lowercase, alone and with a full stop or an
// exclamation mark; only "алоха" alone stands on line 0 and is never compared.
TEST_F(PipelineTest, EveryListedFarewellEndsTheDialogue) {
  const char* const farewells[] = {
      "алоха",      "всё пока", "до завтра", "до свидания", "до скорого",
      "досвидание", "ладно, пока", "ну давай", "ну пока",   "пока",
      "пока-пока",  "покедова", "прощай",
  };
  for (const char* farewell : farewells) {
    for (const char* ending : {"", ".", "!"}) {
      const std::string typed = std::string(farewell) + ending;
      Dialogue turn(files, random, clock);
      const SayOutcome outcome = turn.Say(Utf8ToCp1251(typed));
      ASSERT_TRUE(outcome.completed) << typed;
      EXPECT_EQ(outcome.farewell, typed != "алоха") << typed;
    }
  }
}

TEST_F(PipelineTest, FarewellTurnIsFiledAndLearnedLikeAnyOther) {
  SetPrevReply("Ну?"_w);
  SayOutcome outcome = SayOk("пока");
  EXPECT_TRUE(outcome.farewell);
  EXPECT_EQ(FileLines("Base\\W1.Dat"), W({"Не знаю.", "А ты как думаешь?", "Пока."}));
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"Фразы", "ПОКА.^"}));
}

}  // namespace
}  // namespace besedka::engine_test
