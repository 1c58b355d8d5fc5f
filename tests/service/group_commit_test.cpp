// Group commit over a base kept with the journal: the turns taken together
// and the state that names their replies become durable in one append, and a
// run killed before it takes the whole batch again.
#include "base/journaled_file_system.h"
#include "service_fixture.h"

namespace besedka::service_test {
namespace {

using namespace std::chrono_literals;

class GroupCommitTest : public ServiceTest {
 protected:
  std::unique_ptr<ChatService> Start(JournaledFileSystem& base) {
    auto started = std::make_unique<ChatService>(base, random, clock, settings,
                                                 [this](std::string_view line) { log.emplace_back(line); });
    started->Restore();
    started->SetUsername("besedka_bot");
    return started;
  }
};

TEST_F(GroupCommitTest, ABatchOfTurnsIsOneAppendAndItsRepliesFollowIt) {
  JournaledFileSystem base(memory);
  std::unique_ptr<ChatService> bot = Start(base);
  bot->TakeUpdates({Private(1, "привет")}, now);
  for (const OutgoingReply& reply : bot->DueReplies(now)) bot->ReplySent(reply.id);
  bot->Save();

  const int writes = memory.writes();
  now += 2s;
  bot->TakeUpdates({Private(1, "как дела"), Private(2, "привет"), Private(3, "привет")}, now);
  // The learning of all three turns and the state: one write, to the journal.
  EXPECT_EQ(memory.writes() - writes, 1);
  EXPECT_EQ(bot->DueReplies(now).size(), 3u);
  const std::string journal = *memory.Contents(kJournalFile);

  // Killed before any reply went out: the next run has every reply to send,
  // and takes none of the updates again.
  const std::int64_t next_update = bot->NextUpdateId();
  bot.reset();
  JournaledFileSystem next_run(memory);
  std::unique_ptr<ChatService> again = Start(next_run);
  EXPECT_EQ(again->NextUpdateId(), next_update);
  EXPECT_EQ(again->DueReplies(now).size(), 3u);
  EXPECT_EQ(*memory.Contents(kJournalFile), journal);

  // Folded, the base and the state are whole files, as a save of each writes.
  ASSERT_TRUE(next_run.Fold().folded);
  EXPECT_FALSE(memory.Contents(kJournalFile).has_value());
  JournaledFileSystem after_fold(memory);
  std::unique_ptr<ChatService> third = Start(after_fold);
  EXPECT_EQ(third->NextUpdateId(), next_update);
  EXPECT_EQ(third->DueReplies(now).size(), 3u);
}

TEST_F(GroupCommitTest, ABatchKilledBeforeItsSaveIsTakenAgainWhole) {
  JournaledFileSystem base(memory);
  std::unique_ptr<ChatService> bot = Start(base);
  const std::int64_t first_update = bot->NextUpdateId();
  bot->TakeUpdates({Private(1, "привет")}, now);
  const std::int64_t after_first = bot->NextUpdateId();
  // The second batch is taken, but the run dies before its save.
  const std::string journal = *memory.Contents(kJournalFile);
  now += 2s;
  bot->TakeUpdates({Private(1, "добрый вечер")}, now);
  const auto learned = [](FileSystem& files) {
    LineStore store(&files);
    store.LoadFromFile("Base\\Words.Dat");
    for (const std::string& line : store.Lines()) {
      if (line.find("ДОБРЫЙ ВЕЧЕР"_w) != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(learned(base));
  memory.Put(kJournalFile, journal);
  bot.reset();
  JournaledFileSystem next_run(memory);
  std::unique_ptr<ChatService> again = Start(next_run);
  EXPECT_GT(after_first, first_update);
  EXPECT_EQ(again->NextUpdateId(), after_first);
  EXPECT_FALSE(learned(next_run));
}

}  // namespace
}  // namespace besedka::service_test
