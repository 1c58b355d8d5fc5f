// Folds in the background: when they are due, and the thread that does them.
#include "base/journal_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/content_digest.h"
#include "memory_file_system.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using namespace std::chrono_literals;

TEST(JournalFolderTest, AFoldIsDueWhenTheJournalGrewOrTheBaseIsIdle) {
  const struct {
    bool grown, holds_changes;
    std::chrono::milliseconds idle;
    bool due;
  } cases[] = {
      {false, false, 10s, false}, {false, true, 2999ms, false}, {false, true, 3s, true},
      {true, false, 0ms, true},   {true, true, 0ms, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldIsDue(c.grown, c.holds_changes, c.idle, kIdleBeforeFold), c.due)
        << c.grown << c.holds_changes << c.idle.count();
  }
}

TEST(JournalFolderTest, TheBackgroundFoldsTheJournalOnceTheBaseIsIdle) {
  test_support::MemoryFileSystem disk;
  disk.Put("Base\\Words.Dat", "Phrases\r\n");
  JournaledFileSystem journal(disk);
  journal.Stage("Base\\Words.Dat", DigestOf("Phrases\r\n"), {{LineChange::Kind::kAdd, 0, "HI^"}});
  journal.Commit();
  {
    JournalFolder folder(journal, 20ms, 5ms);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (folder.folds() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(folder.folds(), 1);
  }
  EXPECT_FALSE(disk.Contents(kJournalFile).has_value());
  EXPECT_EQ(*disk.Contents("Base\\Words.Dat"), test_support::RichTextOf({"Phrases", "HI^"}));
}

}  // namespace
}  // namespace besedka
