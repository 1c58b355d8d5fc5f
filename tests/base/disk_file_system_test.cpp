// Tests of the real file system on every system: whole reads and reads in
// pieces, durable replacement that never damages the old file, refusals, and
// the phrase base lock with its clearing of stale temporary files.
#include "base/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform_probes.h"
#include "temp_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

class DiskFileSystemTest : public ::testing::Test {
 protected:
  DiskFileSystemTest() : files_(MakeDiskFileSystem(folder_.path())) {}

  TempFolder folder_;
  std::unique_ptr<FileSystem> files_;
};

TEST_F(DiskFileSystemTest, ReadsTheWholeFileWhateverItsBytes) {
  std::string content(200000, 'x');
  content[0] = '\0';
  content[1] = '\r';
  content[100000] = '\xFF';
  folder_.Write("Base/Words.Dat", content);
  std::string read;
  ASSERT_EQ(files_->ReadFile("Base\\Words.Dat", &read), ReadStatus::kOk);
  EXPECT_EQ(read, content);
}

TEST_F(DiskFileSystemTest, ReadFindsNamesIgnoringCase) {
  folder_.Write("base/words.dat", "known");
  std::string read;
  ASSERT_EQ(files_->ReadFile("Base\\Words.dat", &read), ReadStatus::kOk);
  EXPECT_EQ(read, "known");
}

TEST_F(DiskFileSystemTest, ReadOfMissingFileOrFolderCannotOpenAndLeavesContent) {
  folder_.MakeFolder("Base/Sub.Dat");
  for (const char* name : {"Base\\X.Dat", "Nowhere\\X.Dat", "Base\\Sub.Dat", "Base"}) {
    std::string read = "before";
    EXPECT_EQ(files_->ReadFile(name, &read), ReadStatus::kCannotOpen) << name;
    EXPECT_EQ(read, "before") << name;
  }
}

TEST_F(DiskFileSystemTest, ReplaceCreatesAndReplacesFiles) {
  folder_.MakeFolder("Base");
  ASSERT_EQ(files_->ReplaceFile("Base\\W1.Dat", "first"), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "first");
  ASSERT_EQ(files_->ReplaceFile("Base\\W1.Dat", "second, longer"), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "second, longer");
  ASSERT_EQ(files_->ReplaceFile("Base\\W1.Dat", ""), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "");
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"W1.Dat"}));
}

TEST_F(DiskFileSystemTest, ReplaceWritesOverTheFileAsSpelledOnDisk) {
  folder_.Write("base/words.dat", "old");
  ASSERT_EQ(files_->ReplaceFile("Base\\Words.Dat", "new"), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("base/words.dat"), "new");
  EXPECT_EQ(folder_.List(), (std::set<std::string>{"base"}));
  EXPECT_EQ(folder_.List("base"), (std::set<std::string>{"words.dat"}));
}

TEST_F(DiskFileSystemTest, FolderWhereTheFileShouldBeIsRefused) {
  folder_.MakeFolder("Base/W1.Dat/inside");
  EXPECT_EQ(files_->ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kCannotCreate);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"W1.Dat"}));
  EXPECT_EQ(folder_.List("Base/W1.Dat"), (std::set<std::string>{"inside"}));
}

TEST_F(DiskFileSystemTest, MissingFolderIsRefusedAndNotMade) {
  EXPECT_EQ(files_->ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kCannotCreate);
  EXPECT_TRUE(folder_.List().empty());
}

// The stamp tells a file's size, time and identity without reading it: a
// replacement gives a new one even with the same bytes, an old file's stamp
// is settled and a fresh one's is not; a missing file or a folder has none.
TEST_F(DiskFileSystemTest, StampsTellEveryReplacementAndWhenTheyAreSettled) {
  folder_.Write("Base/Words.Dat", "same");
  const fs::path path = folder_.path() / "Base" / "Words.Dat";
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const FileStamp old = files_->StampOf("base\\words.dat");
  ASSERT_TRUE(old.known);
  EXPECT_EQ(old.size, 4u);
  EXPECT_TRUE(old.settled);
  EXPECT_EQ(files_->StampOf("Base\\Words.Dat"), old);

  ASSERT_EQ(files_->ReplaceFile("Base\\Words.Dat", "same"), WriteStatus::kOk);
  const FileStamp replaced = files_->StampOf("Base\\Words.Dat");
  ASSERT_TRUE(replaced.known);
  EXPECT_FALSE(replaced == old);
  EXPECT_FALSE(replaced.settled);

  folder_.MakeFolder("Base/Sub.Dat");
  for (const char* name : {"Base\\X.Dat", "Base\\Sub.Dat", "Nowhere\\X.Dat"}) {
    const FileStamp none = files_->StampOf(name);
    EXPECT_FALSE(none.known) << name;
    EXPECT_FALSE(none == none) << name;
  }
}

TEST_F(DiskFileSystemTest, LockExcludesOtherHoldersUntilReleased) {
  folder_.MakeFolder("base");
  std::unique_ptr<BaseLock> lock = files_->LockBase();
  ASSERT_NE(lock, nullptr);
  const fs::path lock_file = folder_ / "base/.besedka.lock";
  ASSERT_TRUE(fs::exists(lock_file));
  EXPECT_FALSE(OtherHolderCanLock(lock_file));
  lock.reset();
  EXPECT_TRUE(OtherHolderCanLock(lock_file));
  // Taken again after release, and the file is reused.
  EXPECT_NE(files_->LockBase(), nullptr);
}

TEST_F(DiskFileSystemTest, LockRemovesOnlyTheTemporariesThatReplacesLeave) {
  const std::set<std::string> left_by_replaces = {
      ".Words.Dat.k3x9qa.tmp", ".W1.Dat.000000.tmp", ".Log.Tovrel.zzzzzz.tmp"};
  const std::set<std::string> others = {
      "Words.Dat",          ".besedka.lock",      "notes.tmp",
      ".Words.Dat.tmp",     ".Words.Dat.K3X9QB.tmp", ".Words.Dat.k3x9q.tmp",
      "Words.Dat.k3x9qa.tmp", ".k3x9qa.tmp",      ".Words.Dat.k3x9qa.tmp.bak"};
  for (const std::string& name : left_by_replaces) folder_.Write("Base/" + name, "partial");
  for (const std::string& name : others) folder_.Write("Base/" + name, "keep");
  // Another folder's temporaries are not this lock's business.
  folder_.Write("Elsewhere/.Words.Dat.k3x9qa.tmp", "partial");

  ASSERT_NE(files_->LockBase(), nullptr);
  EXPECT_EQ(folder_.List("Base"), others);
  EXPECT_EQ(folder_.List("Elsewhere"), std::set<std::string>{".Words.Dat.k3x9qa.tmp"});
}

TEST_F(DiskFileSystemTest, LaterLocksClearTemporariesLeftSinceTheLastClearing) {
  folder_.Write("Base/Words.Dat", "old");
  ASSERT_NE(files_->LockBase(), nullptr);
  // A writer of another process dies after creating its temporary file; the
  // folder's time is moved on, as the creation does, whatever the clock's
  // granularity.
  folder_.Write("Base/.Words.Dat.k3x9qa.tmp", "partial");
  MoveFolderTimeOn(folder_ / "Base");
  ASSERT_NE(files_->LockBase(), nullptr);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{".besedka.lock", "Words.Dat"}));
}

// Collects the pieces of a read; refuses the piece numbered refuse (from 1).
class PieceCollector : public ByteSink {
 public:
  explicit PieceCollector(int refuse = 0) : refuse_(refuse) {}
  bool Write(std::string_view bytes) override {
    if (static_cast<int>(pieces.size()) + 1 == refuse_) return false;
    pieces.emplace_back(bytes);
    return true;
  }
  std::vector<std::string> pieces;

 private:
  int refuse_;
};

TEST_F(DiskFileSystemTest, ReadsInPiecesTheWholeFileAndNothingElse) {
  std::string content(3 * FileSystem::kReadPieceSize + 7, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  folder_.Write("Base/Words.Dat", content);
  PieceCollector collector;
  ASSERT_EQ(files_->ReadFileInPieces("Base\\words.dat", collector), ReadStatus::kOk);
  std::string joined;
  for (const std::string& piece : collector.pieces) {
    EXPECT_FALSE(piece.empty());
    EXPECT_LE(piece.size(), FileSystem::kReadPieceSize);
    joined += piece;
  }
  EXPECT_EQ(joined, content);

  folder_.Write("Base/Empty.Dat", "");
  PieceCollector empty;
  EXPECT_EQ(files_->ReadFileInPieces("Base\\Empty.Dat", empty), ReadStatus::kOk);
  EXPECT_TRUE(empty.pieces.empty());

  PieceCollector refusing(2);
  EXPECT_EQ(files_->ReadFileInPieces("Base\\Words.Dat", refusing), ReadStatus::kReadFailed);
  EXPECT_EQ(refusing.pieces.size(), 1u);

  for (const char* name : {"Base\\Missing.Dat", "Base"}) {
    PieceCollector none;
    EXPECT_EQ(files_->ReadFileInPieces(name, none), ReadStatus::kCannotOpen) << name;
    EXPECT_TRUE(none.pieces.empty()) << name;
  }
}

TEST_F(DiskFileSystemTest, ContentThatFailsPartWayLeavesTheOldFile) {
  folder_.Write("Base/Words.Dat", "old");
  const WriteStatus status = files_->ReplaceFileFrom("Base\\Words.Dat", [](ByteSink& sink) {
    return sink.Write(std::string(1 << 20, 'n')) && false;
  });
  EXPECT_EQ(status, WriteStatus::kWriteFailed);
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), "old");
  EXPECT_EQ(folder_.List("Base"), std::set<std::string>{"Words.Dat"});

  EXPECT_EQ(files_->ReplaceFileFrom("Base\\Words.Dat",
                                    [](ByteSink& sink) {
                                      return sink.Write("new ") && sink.Write("content");
                                    }),
            WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), "new content");
}

TEST_F(DiskFileSystemTest, NoLockWithoutTheFolder) {
  EXPECT_EQ(files_->LockBase(), nullptr);
  folder_.Write("Base", "a file, not a folder");
  EXPECT_EQ(files_->LockBase(), nullptr);
}

}  // namespace
}  // namespace besedka
