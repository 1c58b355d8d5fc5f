// Tests of the real file system: whole reads, durable replacement that never
// damages the old file, the read-only refusal and the phrase base lock.
#include "base/file_system.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

bool RunningAsRoot() { return ::geteuid() == 0; }

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Runs body in a child process whose files may grow to at most limit bytes,
// so that writing more fails as on a full disk; gives body's return value.
template <typename Body>
int InChildWithFileSizeLimit(rlim_t limit, Body body) {
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    rlimit size_limit{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size_limit);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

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

TEST_F(DiskFileSystemTest, ReadOfUnreadableFileCannotOpen) {
  if (RunningAsRoot()) GTEST_SKIP() << "root reads any file whatever its mode";
  folder_.Write("Base/X.Dat", "secret");
  fs::permissions(folder_ / "Base/X.Dat", fs::perms::none);
  std::string read;
  EXPECT_EQ(files_->ReadFile("Base\\X.Dat", &read), ReadStatus::kCannotOpen);
}

TEST(DiskFileSystemReadTest, ReadThatFailsAfterOpeningIsReported) {
  // This process's memory opens as a file, but reading its first page, which
  // is never mapped, fails.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc on this system";
  auto files = MakeDiskFileSystem("/proc/self");
  std::string read = "before";
  EXPECT_EQ(files->ReadFile("mem", &read), ReadStatus::kReadFailed);
  EXPECT_EQ(read, "before");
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

TEST_F(DiskFileSystemTest, ReplaceKeepsThePermissionsOfTheOldFile) {
  for (mode_t mode : {0600, 0640, 0664, 0604}) {
    folder_.Write("Base/W2.Dat", "old");
    ASSERT_EQ(::chmod((folder_ / "Base/W2.Dat").c_str(), mode), 0);
    ASSERT_EQ(files_->ReplaceFile("Base\\W2.Dat", "new"), WriteStatus::kOk);
    EXPECT_EQ(ModeOf(folder_ / "Base/W2.Dat"), mode) << std::oct << mode;
  }
}

TEST_F(DiskFileSystemTest, NewFileGetsTheModeOfAnyNewFile) {
  folder_.MakeFolder("Base");
  const mode_t mask = ::umask(022);
  ASSERT_EQ(files_->ReplaceFile("Base\\New.Dat", "x"), WriteStatus::kOk);
  ::umask(mask);
  EXPECT_EQ(ModeOf(folder_ / "Base/New.Dat"), 0644u);
}

TEST_F(DiskFileSystemTest, ReplaceThroughALinkChangesTheLinkedFile) {
  folder_.Write("Elsewhere/Real.Dat", "old");
  folder_.MakeFolder("Base");
  fs::create_symlink("../Elsewhere/Real.Dat", folder_ / "Base/Words.Dat");
  ASSERT_EQ(files_->ReplaceFile("Base\\Words.Dat", "new"), WriteStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(folder_ / "Base/Words.Dat"));
  EXPECT_EQ(folder_.Read("Elsewhere/Real.Dat"), "new");
}

// Refusals that must leave the old file byte for byte and no temporary file
// behind, as any user, root included.
TEST_F(DiskFileSystemTest, ReadOnlyFileIsRefusedEvenWhereTheFolderAllowsIt) {
  folder_.Write("Base/X.Dat", "keep me");
  for (mode_t mode : {0444, 0400, 0000, 0555}) {
    ASSERT_EQ(::chmod((folder_ / "Base/X.Dat").c_str(), mode), 0);
    EXPECT_EQ(files_->ReplaceFile("Base\\X.Dat", "new"), WriteStatus::kCannotCreate)
        << std::oct << mode;
    EXPECT_EQ(ModeOf(folder_ / "Base/X.Dat"), mode);
    ::chmod((folder_ / "Base/X.Dat").c_str(), 0600);
    EXPECT_EQ(folder_.Read("Base/X.Dat"), "keep me");
    EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"X.Dat"}));
  }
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

TEST_F(DiskFileSystemTest, ReadOnlyFolderIsRefused) {
  if (RunningAsRoot()) {
    GTEST_SKIP() << "root creates files in any folder whatever its mode; the "
                    "read-only file test covers what root cannot bypass";
  }
  folder_.Write("Base/W1.Dat", "keep me");
  fs::permissions(folder_ / "Base", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(files_->ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kCannotCreate);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "keep me");
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"W1.Dat"}));
}

TEST_F(DiskFileSystemTest, WriteThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string old_content(100, 'o');
  folder_.Write("Base/Words.Dat", old_content);
  FileSystem& files = *files_;
  int result = InChildWithFileSizeLimit(4096, [&files] {
    WriteStatus status = files.ReplaceFile("Base\\Words.Dat", std::string(100000, 'n'));
    return status == WriteStatus::kWriteFailed ? 0 : 1;
  });
  EXPECT_EQ(result, 0) << "the replace did not report kWriteFailed";
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), old_content);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"Words.Dat"}));
}

// Tries to take the lock file's flock through a separate open file
// description, as another process would.
bool OtherHolderCanLock(const fs::path& lock_file) {
  int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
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

TEST_F(DiskFileSystemTest, SecondLockWaitsForTheFirst) {
  // The child holds the lock: a lock taken before fork would stay held by
  // the child's copy of the descriptor.
  folder_.MakeFolder("Base");
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto lock = MakeDiskFileSystem(folder_.path())->LockBase();
    char held = lock ? 'y' : 'n';
    if (::write(pipe_ends[1], &held, 1) != 1) ::_exit(1);
    ::usleep(300 * 1000);
    // Says so before letting go, so the parent can tell it was kept waiting.
    char releasing = 'r';
    if (::write(pipe_ends[1], &releasing, 1) != 1) ::_exit(1);
    lock.reset();
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  char got = 0;
  ASSERT_EQ(::read(pipe_ends[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');

  std::unique_ptr<BaseLock> lock = files_->LockBase();
  EXPECT_NE(lock, nullptr);
  ::fcntl(pipe_ends[0], F_SETFL, ::fcntl(pipe_ends[0], F_GETFL) | O_NONBLOCK);
  EXPECT_EQ(::read(pipe_ends[0], &got, 1), 1) << "the lock was taken while held";
  EXPECT_EQ(got, 'r');
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST_F(DiskFileSystemTest, LockOfADeadProcessIsReleased) {
  folder_.MakeFolder("Base");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto lock = MakeDiskFileSystem(folder_.path())->LockBase();
    char done = lock ? 'y' : 'n';
    if (::write(ready[1], &done, 1) != 1) ::_exit(1);
    ::pause();  // killed while holding the lock
    ::_exit(0);
  }
  ::close(ready[1]);
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');
  EXPECT_FALSE(OtherHolderCanLock(folder_ / "Base/.besedka.lock"));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  EXPECT_TRUE(OtherHolderCanLock(folder_ / "Base/.besedka.lock"));
}

TEST_F(DiskFileSystemTest, LockIsNotInheritedByProgramsStarted) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc on this system";
  folder_.MakeFolder("Base");
  std::unique_ptr<BaseLock> lock = files_->LockBase();
  ASSERT_NE(lock, nullptr);
  const fs::path lock_file = fs::canonical(folder_ / "Base/.besedka.lock");
  int checked = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) != lock_file) continue;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ++checked;
  }
  EXPECT_EQ(checked, 1);
}

TEST_F(DiskFileSystemTest, LockRemovesOnlyTheTemporariesThatReplacesLeave) {
  const std::set<std::string> left_by_replaces = {
      ".Words.Dat.k3x9qa.tmp", ".W1.Dat.000000.tmp", ".Log.Tovrel.zzzzzz.tmp"};
  const std::set<std::string> others = {
      "Words.Dat",          ".besedka.lock",      "notes.tmp",
      ".Words.Dat.tmp",     ".Words.Dat.K3X9QA.tmp", ".Words.Dat.k3x9q.tmp",
      "Words.Dat.k3x9qa.tmp", ".k3x9qa.tmp",      ".Words.Dat.k3x9qa.tmp.bak"};
  for (const std::string& name : left_by_replaces) folder_.Write("Base/" + name, "partial");
  for (const std::string& name : others) folder_.Write("Base/" + name, "keep");
  // Another folder's temporaries are not this lock's business.
  folder_.Write("Elsewhere/.Words.Dat.k3x9qa.tmp", "partial");

  ASSERT_NE(files_->LockBase(), nullptr);
  EXPECT_EQ(folder_.List("Base"), others);
  EXPECT_EQ(folder_.List("Elsewhere"), std::set<std::string>{".Words.Dat.k3x9qa.tmp"});
}

TEST_F(DiskFileSystemTest, WriterKilledBeforeItsRenameLeavesTheOldFileAndTheNextLockClears) {
  // The child writes a large file; it is killed as soon as its temporary
  // file shows up, long before the write, the sync and the rename are done.
  folder_.Write("Base/Words.Dat", "old");
  pid_t child = ::fork();
  if (child == 0) {
    auto files = MakeDiskFileSystem(folder_.path());
    auto lock = files->LockBase();
    files->ReplaceFile("Base\\Words.Dat", std::string(16 << 20, 'n'));
    ::_exit(0);
  }
  bool seen = false;
  for (int i = 0; i < 20000 && !seen; ++i) {
    for (const std::string& name : folder_.List("Base")) {
      if (name.ends_with(".tmp")) seen = true;
    }
    if (!seen) ::usleep(100);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(seen) << "the temporary file never showed up";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished its replace before the kill";

  EXPECT_EQ(folder_.Read("Base/Words.Dat"), "old");
  EXPECT_EQ(folder_.List("Base").size(), 3u) << "Words.Dat, the lock file, the temporary";
  ASSERT_NE(files_->LockBase(), nullptr);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{".besedka.lock", "Words.Dat"}));
}

TEST_F(DiskFileSystemTest, LaterLocksClearTemporariesLeftSinceTheLastClearing) {
  folder_.Write("Base/Words.Dat", "old");
  ASSERT_NE(files_->LockBase(), nullptr);
  // A writer of another process dies after creating its temporary file; the
  // folder's time is moved on, as the creation does, whatever the clock's
  // granularity.
  folder_.Write("Base/.Words.Dat.k3x9qa.tmp", "partial");
  const fs::path base = folder_ / "Base";
  fs::last_write_time(base, fs::last_write_time(base) + std::chrono::seconds(1));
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

TEST_F(DiskFileSystemTest, NoLockInAReadOnlyFolder) {
  if (RunningAsRoot()) {
    GTEST_SKIP() << "root creates the lock file in any folder whatever its mode";
  }
  folder_.MakeFolder("Base");
  fs::permissions(folder_ / "Base", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(files_->LockBase(), nullptr);
}

}  // namespace
}  // namespace besedka

#endif  // !_WIN32
