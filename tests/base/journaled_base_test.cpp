// A program's base on the disk, opened and closed: a base only opened is left
// as it was, and a journal left behind is folded at opening.
#include "base/journaled_base.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/content_digest.h"
#include "rich_text_of.h"
#include "temp_folder.h"

namespace besedka {
namespace {

TEST(JournaledBaseTest, ABaseOnlyOpenedIsLeftAsItWasAndALeftJournalIsFolded) {
  test_support::TempFolder folder;
  folder.Write("Base/Words.Dat", "Phrases\r\n");
  {
    JournaledBase base(MakeDiskFileSystem(folder.path()), false);
    EXPECT_FALSE(base.opened().folded);
  }
  // No lock file, no journal: nothing was written.
  EXPECT_FALSE(std::filesystem::exists(folder / "Base/.besedka.lock"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Base/.besedka.journal"));

  {
    // A program that was killed after a learning turn.
    auto disk = MakeDiskFileSystem(folder.path());
    JournaledFileSystem killed(*disk);
    killed.Stage("Base\\Words.Dat", DigestOf("Phrases\r\n"), {{LineChange::Kind::kAdd, 0, "HI^"}});
    killed.Commit();
  }
  ASSERT_TRUE(std::filesystem::exists(folder / "Base/.besedka.journal"));
  JournaledBase next(MakeDiskFileSystem(folder.path()), false);
  EXPECT_TRUE(next.opened().folded);
  EXPECT_FALSE(std::filesystem::exists(folder / "Base/.besedka.journal"));
  EXPECT_EQ(folder.Read("Base/Words.Dat"), test_support::RichTextOf({"Phrases", "HI^"}));
}

}  // namespace
}  // namespace besedka
