// The commands that give no reply: the start-up loads and Exit.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

class CommandsTest : public EngineTest {};

TEST_F(CommandsTest, LoadKnowledgeReportsTheNameAsWindowCreationSpellsIt) {
  EXPECT_TRUE(dialogue.LoadKnowledge().ok());
  EXPECT_EQ(files.calls(), Lines({"read Base\\Words.dat"}));
  memory.Remove("Base\\Words.Dat");
  EXPECT_EQ(dialogue.LoadKnowledge().error, "Cannot open file Base\\Words.dat");
}

TEST_F(CommandsTest, CountLearnedPhrasesIsTheLineCountLessOne) {
  const struct {
    int lines;
    int learned;
  } cases[] = {{101, 100}, {1, 0}, {0, -1}};
  for (const auto& c : cases) {
    Lines words;
    for (int i = 0; i < c.lines; ++i) words.push_back("КЛЮЧ"_w + std::to_string(i) + "^");
    Put("Base\\Words.Dat", words);
    LoadOutcome outcome = dialogue.CountLearnedPhrases();
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.learned, c.learned);
  }
  memory.Remove("Base\\Words.Dat");
  EXPECT_EQ(dialogue.CountLearnedPhrases().error, "Cannot open file Base\\Words.Dat");
}

TEST_F(CommandsTest, ExitAppendsTheTranscriptUnderTheBaseLock) {
  SayOk("привет");
  files.ClearCalls();
  ASSERT_TRUE(dialogue.Exit().ok());
  EXPECT_EQ(files.calls().front(), "lock");
  EXPECT_TRUE(AllUnderLock(files.calls()));
  const Lines log = FileLines("Base\\Log.Tovrel");
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[0], "");
  EXPECT_EQ(log[5], "//Загружено фраз выученных программой: 0"_w);
  EXPECT_EQ(log[6], "USER:     Привет."_w);
  EXPECT_EQ(log[7], "CPU:     Понятно."_w);
  EXPECT_EQ(log[8], std::string(53, '='));
}

TEST_F(CommandsTest, ExitFailsWithoutALogFile) {
  memory.Remove("Base\\Log.Tovrel");
  EXPECT_EQ(dialogue.Exit().error, "Cannot open file Base\\Log.Tovrel");
  EXPECT_FALSE(memory.Contents("Base\\Log.Tovrel").has_value());
  EXPECT_EQ(memory.locks_held(), 0);
}

}  // namespace
}  // namespace besedka::engine_test
