// The journal seen by two programs over one base: a turn's changes read by
// the other, folds that leave whole files and no journal, and journals left
// cut short or damaged by a crash.
#include "base/journaled_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/content_digest.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "memory_file_system.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using test_support::CrLfLines;
using test_support::MemoryFileSystem;
using test_support::RichTextOf;
using Lines = std::vector<std::string>;

// Two JournaledFileSystem objects over one MemoryFileSystem act as two programs sharing a base.
// Stage takes changes together with the digest of the content they apply to, Commit puts them in
// the journal, and a reader then sees the file with those changes laid over it. Fold writes the
// result into the changed files and removes the journal. The tests drive this cycle and compare
// what a reader loads with the raw bytes on the disk object. Later tests plant journals by hand to
// act out crashes, or replace a file behind the journal's back.
constexpr std::string_view kWords = "Base\\Words.Dat";
constexpr std::string_view kStatements = "Base\\W2.Dat";

LineChange Add(std::string text) { return {LineChange::Kind::kAdd, 0, std::move(text)}; }
// The index counts from 0 and includes the title line, so Delete(2) on the fixture's words takes
// out HOW ARE YOU?^.
LineChange Delete(std::uint32_t index) { return {LineChange::Kind::kDelete, index, {}}; }

class JournaledFileSystemTest : public ::testing::Test {
 protected:
  // Runs after both programs are built, so they start over an empty disk. The files are plain CR
  // LF text, which lets the tests tell a folded file, written as Rich Text, from an untouched one.
  JournaledFileSystemTest() {
    disk.Put(kWords, CrLfLines({"Phrases", "HELLO^Hi;", "HOW ARE YOU?^"}));
    disk.Put(kStatements, CrLfLines({"I see."}));
  }

  // The lines a program reading through files loads.
  static Lines LinesOf(FileSystem& files, std::string_view name) {
    // Reading through the given file system shows that program's view, journal included;
    // disk.Contents shows the bare bytes.
    LineStore store(&files);
    store.LoadFromFile(name);
    return store.Lines();
  }

  // One learning turn of a program: the reply recorded under the second
  // key, which moves to the end, and a new key.
  static void LearnTurn(JournaledFileSystem& program, std::string_view words_content) {
    // The first Add puts I AM FINE.^ at index 3, Delete(2) drops the bare HOW ARE YOU?^, and the
    // last Add brings that key back at the end with its reply, which gives the four lines of
    // learned. The content passed must be what is on disk now, since its digest ties the changes
    // to it.
    program.Stage(kWords, DigestOf(words_content),
                  {Add("I AM FINE.^"), Delete(2), Add("HOW ARE YOU?^I am fine.;")});
    program.Commit();
  }

  // Must stay above the two programs: members are built in this order, and both are constructed
  // over this disk.
  MemoryFileSystem disk;
  JournaledFileSystem first{disk};
  JournaledFileSystem second{disk};
  const Lines learned = {"Phrases", "HELLO^Hi;", "I AM FINE.^", "HOW ARE YOU?^I am fine.;"};
};

TEST_F(JournaledFileSystemTest, ATurnIsSeenByEveryReaderAndFoldedIntoWholeFiles) {
  const std::string before = *disk.Contents(kWords);
  // Taken through the program that does not write, to show that its stamp moves although the
  // file's bytes do not.
  const FileStamp stamp_before = second.StampOf(kWords);
  LearnTurn(first, before);

  // On disk only the journal changed; both programs read the turn.
  EXPECT_EQ(*disk.Contents(kWords), before);
  ASSERT_TRUE(disk.Contents(kJournalFile).has_value());
  EXPECT_EQ(LinesOf(first, kWords), learned);
  EXPECT_EQ(LinesOf(second, kWords), learned);
  EXPECT_FALSE(second.StampOf(kWords) == stamp_before);
  EXPECT_EQ(LinesOf(second, kStatements), Lines{"I see."});

  // The fold is done by the program that did not make the changes; the journal alone is enough for
  // it.
  const FoldOutcome folded = second.Fold();
  EXPECT_TRUE(folded.folded);
  EXPECT_EQ(folded.error, "");
  EXPECT_TRUE(folded.kept_copies.empty());
  EXPECT_FALSE(disk.Contents(kJournalFile).has_value());
  // The file a save of the lines writes, and the untouched file as it was.
  EXPECT_EQ(*disk.Contents(kWords), RichTextOf(learned));
  // Still CR LF text and not Rich Text: a file without changes in the journal is not rewritten.
  EXPECT_EQ(*disk.Contents(kStatements), CrLfLines({"I see."}));
  EXPECT_EQ(LinesOf(first, kWords), learned);
  EXPECT_FALSE(first.HoldsChanges());
  // With no journal left there is nothing to fold, and that is reported as false, not as an error.
  EXPECT_FALSE(first.Fold().folded);
}

TEST_F(JournaledFileSystemTest, TurnsOfBothProgramsFollowEachOther) {
  LearnTurn(first, *disk.Contents(kWords));
  std::vector<LineChange> seen;
  std::uint64_t epoch = 0;
  const ContentDigest base = DigestOf(*disk.Contents(kWords));
  ASSERT_TRUE(second.ChangesSince(kWords, base, &epoch, 0, &seen));
  EXPECT_EQ(seen.size(), 3u);

  // The digest is still that of the file on disk, although the first program's turn is already in
  // the journal: the file itself changes only at a fold.
  second.Stage(kWords, base, {Add("BYE.^")});
  second.Stage(kStatements, DigestOf(*disk.Contents(kStatements)), {Add("Bye.")});
  second.Commit();
  // The first reads on from where it was: only what was added since.
  std::uint64_t first_epoch = first.Epoch();
  std::vector<LineChange> added;
  // The 3 is how many changes were already read. The turn made three, so only the fourth, BYE.^,
  // comes back.
  ASSERT_TRUE(first.ChangesSince(kWords, base, &first_epoch, 3, &added));
  EXPECT_EQ(added, std::vector<LineChange>{Add("BYE.^")});

  ASSERT_TRUE(first.Fold().folded);
  Lines expected = learned;
  expected.push_back("BYE.^");
  EXPECT_EQ(*disk.Contents(kWords), RichTextOf(expected));
  EXPECT_EQ(*disk.Contents(kStatements), RichTextOf({"I see.", "Bye."}));
  // The second's view of the old journal is gone with it.
  EXPECT_FALSE(second.ChangesSince(kWords, base, &epoch, 4, &added));
  // Refused its changes since the fourth, the second program gets the right lines by loading the
  // whole file again.
  EXPECT_EQ(LinesOf(second, kWords), expected);
}

TEST_F(JournaledFileSystemTest, AFoldCutShortBeforeTheJournalWentIsNotFoldedTwice) {
  LearnTurn(first, *disk.Contents(kWords));
  const std::string journal = *disk.Contents(kJournalFile);
  ASSERT_TRUE(first.Fold().folded);
  const std::string folded = *disk.Contents(kWords);
  // The journal back, as a kill between the rewrite and the removal leaves.
  disk.Put(kJournalFile, journal);
  JournaledFileSystem next{disk};
  // The journal's entry carries the digest of the content before the fold, which the rewritten
  // file no longer has. Laid on again, the turn would give five lines: Delete(2) would take out I
  // AM FINE.^ and the key HOW ARE YOU?^ would stand twice.
  EXPECT_EQ(LinesOf(next, kWords), learned);
  ASSERT_TRUE(next.Fold().folded);
  EXPECT_EQ(*disk.Contents(kWords), folded);
  EXPECT_FALSE(disk.Contents(kJournalFile).has_value());
}

TEST_F(JournaledFileSystemTest, ACrashedAppendIsDroppedAndADamagedJournalKeptAside) {
  const std::string words = *disk.Contents(kWords);
  const ContentDigest base = DigestOf(words);
  const std::string header = EncodeJournalHeader(7);
  const std::string one = EncodeJournalEntry({{std::string(kWords), base, {Add("ONE^")}}});
  const std::string two = EncodeJournalEntry({{std::string(kWords), base, {Add("TWO^")}}});
  std::string damaged = header + one + two + one;
  // The offset skips the header and the first entry, so the flipped bit falls inside the second
  // one. A whole entry follows it, which sets this case apart from an append cut short at the end.
  damaged[header.size() + one.size() + 14] ^= 0x20;

  // One ONE^ for both cases: reading stops at the damage, so the third entry, though whole, is not
  // applied.
  const Lines with_one = {"Phrases", "HELLO^Hi;", "HOW ARE YOU?^", "ONE^"};
  const struct {
    const char* what;
    std::string journal;
    Lines words;
    bool kept_aside;
  } cases[] = {
      {"torn last entry", header + one + two.substr(0, two.size() / 2), with_one, false},
      {"damaged in the middle", damaged, with_one, true},
  };
  for (const auto& c : cases) {
    MemoryFileSystem base;
    base.Put(kWords, words);
    base.Put(kJournalFile, c.journal);
    JournaledFileSystem next{base};
    EXPECT_EQ(LinesOf(next, kWords), c.words) << c.what;
    const FoldOutcome outcome = next.Fold();
    EXPECT_TRUE(outcome.folded) << c.what;
    EXPECT_EQ(*base.Contents(kWords), RichTextOf(c.words)) << c.what;
    EXPECT_FALSE(base.Contents(kJournalFile).has_value()) << c.what;
    if (c.kept_aside) {
      ASSERT_EQ(outcome.kept_copies.size(), 1u) << c.what;
      EXPECT_EQ(outcome.kept_copies[0].file, kJournalFile);
      // The copy is the journal byte for byte, so the entries that were not applied are still
      // there to be recovered.
      EXPECT_EQ(base.Contents(outcome.kept_copies[0].copy), c.journal) << c.what;
    } else {
      EXPECT_TRUE(outcome.kept_copies.empty()) << c.what;
    }
  }
}

TEST_F(JournaledFileSystemTest, ATurnAfterAnotherProgramsCrashedAppendFoldsInstead) {
  const std::string words = *disk.Contents(kWords);
  const ContentDigest base = DigestOf(words);
  const std::string one = EncodeJournalEntry({{std::string(kWords), base, {Add("ONE^")}}});
  // Ends in the first five bytes of an entry. A new entry appended behind them would be out of a
  // reader's reach, so the commit folds ONE^ and TWO^ into the file and removes the journal.
  disk.Put(kJournalFile, EncodeJournalHeader(3) + one + one.substr(0, 5));
  first.Stage(kWords, base, {Add("TWO^")});
  first.Commit();
  EXPECT_FALSE(disk.Contents(kJournalFile).has_value());
  EXPECT_EQ(*disk.Contents(kWords),
            RichTextOf({"Phrases", "HELLO^Hi;", "HOW ARE YOU?^", "ONE^", "TWO^"}));
}

TEST_F(JournaledFileSystemTest, ACommitThatCannotBeWrittenFailsAsTheSaveWouldAndLeavesNothing) {
  disk.SetReadOnly(kJournalFile);
  const std::string words = *disk.Contents(kWords);
  first.Stage(kWords, DigestOf(words), {Add("NEW^")});
  try {
    first.Commit();
    FAIL() << "the commit should have failed";
  } catch (const StoreError& error) {
    // The message names the file that was to change and not the journal, so callers see the same
    // error as from a plain save.
    EXPECT_STREQ(error.what(), "Cannot create file Base\\Words.Dat");
  }
  EXPECT_EQ(LinesOf(first, kWords), (Lines{"Phrases", "HELLO^Hi;", "HOW ARE YOU?^"}));
  // The failed commit drops what was staged; otherwise the program would go on reading a line that
  // is not on disk.
  EXPECT_FALSE(first.HoldsChanges());
}

TEST_F(JournaledFileSystemTest, ChangesToAFileRewrittenSinceAreLeftAlone) {
  LearnTurn(first, *disk.Contents(kWords));
  // Another program, knowing nothing of the journal, puts a file in place.
  disk.Put(kWords, CrLfLines({"Phrases", "EDITED^Yes;"}));
  EXPECT_EQ(LinesOf(second, kWords), (Lines{"Phrases", "EDITED^Yes;"}));
  ASSERT_TRUE(second.Fold().folded);
  // Still CR LF text: the fold removed the journal without writing to a file whose digest did not
  // match.
  EXPECT_EQ(*disk.Contents(kWords), CrLfLines({"Phrases", "EDITED^Yes;"}));
}

}  // namespace
}  // namespace besedka
