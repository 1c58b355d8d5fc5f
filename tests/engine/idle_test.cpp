// The idle remark after 60 to 90 ticks of silence.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

class IdleTest : public EngineTest {};

TEST_F(IdleTest, ThresholdIsRedrawnUntilItIsSixtyOrMore) {
  random.Push({0, 58, 59});  // 1 and 59 are drawn again; 60 stands
  IdleOutcome outcome = dialogue.IdleTick();
  EXPECT_FALSE(outcome.remarked);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(random.reseeds(), 3);  // a reseed before every draw
  EXPECT_EQ(random.ranges(), (std::vector<int>{90, 90, 90}));
  EXPECT_EQ(dialogue.State().idle_ticks, 1);
  EXPECT_TRUE(files.calls().empty());
  EXPECT_EQ(dialogue.Chat().Count(), 0);
}

TEST_F(IdleTest, RemarkComesWhenTheCountReachesTheThreshold) {
  Put("Base\\Pause.Dat", W({"Ну что молчишь?", "Скучно."}));
  SetPrevReply("Как дела?"_w);
  dialogue.MutableState().idle_ticks = 63;
  random.Push({63, 1});  // threshold 64, then line 1 of Pause.Dat
  IdleOutcome outcome = dialogue.IdleTick();
  EXPECT_TRUE(outcome.remarked);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(random.ranges(), (std::vector<int>{90, 2}));
  EXPECT_EQ(random.reseeds(), 1);  // the line is drawn without a new reseed
  ASSERT_EQ(dialogue.Chat().Count(), 1);
  EXPECT_EQ(dialogue.Chat().Lines()[0].text, "Скучно."_w);
  EXPECT_EQ(dialogue.Chat().Lines()[0].speaker, Speaker::kProgram);
  EXPECT_EQ(dialogue.State().reply, "Скучно."_w);
  EXPECT_EQ(dialogue.State().idle_ticks, 0);
  // Never recorded, and not the previous reply of the next turn.
  EXPECT_EQ(dialogue.Transcript().Count(), 0);
  EXPECT_EQ(dialogue.State().prev_reply, "Как дела?"_w);
}

TEST_F(IdleTest, CountBelowTheThresholdOnlyCounts) {
  dialogue.MutableState().idle_ticks = 62;
  random.Push({89});  // threshold 90
  EXPECT_FALSE(dialogue.IdleTick().remarked);
  EXPECT_EQ(dialogue.State().idle_ticks, 63);
  EXPECT_TRUE(files.calls().empty());
}

TEST_F(IdleTest, EmptyPauseListGivesAnEmptyRedLine) {
  memory.Put("Base\\Pause.Dat", "");
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89});
  EXPECT_TRUE(dialogue.IdleTick().remarked);
  ASSERT_EQ(dialogue.Chat().Count(), 1);
  EXPECT_EQ(dialogue.Chat().Get(0), "");
  EXPECT_EQ(dialogue.Chat().Lines()[0].speaker, Speaker::kProgram);
}

TEST_F(IdleTest, MissingPauseListReportsAndKeepsCounting) {
  memory.Remove("Base\\Pause.Dat");
  dialogue.MutableState().reply = "Было."_w;
  dialogue.MutableState().idle_ticks = 89;
  random.Push({89});
  IdleOutcome outcome = dialogue.IdleTick();
  EXPECT_FALSE(outcome.remarked);
  EXPECT_EQ(outcome.error, "Cannot open file Base\\Pause.Dat");
  EXPECT_EQ(dialogue.State().idle_ticks, 90);
  EXPECT_EQ(dialogue.State().reply, "Было."_w);
  EXPECT_EQ(dialogue.Chat().Count(), 0);
  // The next tick tries again.
  random.Push({89});
  EXPECT_EQ(dialogue.IdleTick().error, "Cannot open file Base\\Pause.Dat");
  EXPECT_EQ(dialogue.State().idle_ticks, 91);
}

TEST_F(IdleTest, CompletedTurnStartsTheCountAgain) {
  dialogue.MutableState().idle_ticks = 59;
  SayOk("привет");
  EXPECT_EQ(dialogue.State().idle_ticks, 0);
  random.Push({59});  // threshold 60
  EXPECT_FALSE(dialogue.IdleTick().remarked);
  EXPECT_EQ(dialogue.State().idle_ticks, 1);
}

TEST_F(IdleTest, NewDialogueLeavesTheCountAlone) {
  dialogue.MutableState().idle_ticks = 70;
  dialogue.NewDialogue();
  EXPECT_EQ(dialogue.State().idle_ticks, 70);
}

}  // namespace
}  // namespace besedka::engine_test
