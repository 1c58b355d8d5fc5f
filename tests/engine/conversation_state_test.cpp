// One dialogue serving conversations held outside it: each keeps its own
// previous reply, repeat check and transcript, over the one phrase base.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

class ConversationStateTest : public EngineTest {};

TEST_F(ConversationStateTest, EachConversationIsADialogueOfItsOwnOverTheSharedBase) {
  ConversationState anna;
  ConversationState boris;
  // Anna's first turn: nothing learned (no previous reply); the second is
  // learned as an answer to her own previous reply.
  ASSERT_TRUE(dialogue.Say(anna, "привет"_w).completed);
  EXPECT_EQ(anna.state.prev_reply, "Понятно."_w);
  // Boris has no previous reply of his own, whatever Anna's was.
  ASSERT_TRUE(dialogue.Say(boris, "привет"_w).completed);
  EXPECT_EQ(boris.chat.Count(), 2);
  EXPECT_EQ(FileLines("Base\\Words.Dat"), Lines({"Фразы"_w}));
  ASSERT_TRUE(dialogue.Say(anna, "как дела"_w).completed);
  EXPECT_EQ(FileLines("Base\\Words.Dat"),
            Lines({"Фразы"_w, "КАК ДЕЛА.^"_w}));
  // What Anna taught is known to Boris's next turn. "Привет." repeated is
  // answered from the repeat list in Boris's conversation only.
  ASSERT_TRUE(dialogue.Say(boris, "привет"_w).completed);
  EXPECT_EQ(boris.state.reply, "Ты повторяешься."_w);
  // The dialogue's own part stays untouched by either.
  EXPECT_EQ(dialogue.Chat().Count(), 0);
  EXPECT_EQ(dialogue.Transcript().Count(), 0);
  EXPECT_EQ(anna.transcript.Count(), 4);
  EXPECT_EQ(boris.transcript.Count(), 4);
}

TEST_F(ConversationStateTest, ExitWritesThatConversationsTranscript) {
  ConversationState anna;
  ConversationState boris;
  ASSERT_TRUE(dialogue.Say(anna, "привет"_w).completed);
  ASSERT_TRUE(dialogue.Say(boris, "как дела"_w).completed);
  ASSERT_TRUE(dialogue.Exit(boris).ok());
  const Lines log = FileLines("Base\\Log.Tovrel");
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[6], "USER:     Как дела."_w);
  EXPECT_EQ(anna.transcript.Count(), 2);
}

}  // namespace
}  // namespace besedka::engine_test
