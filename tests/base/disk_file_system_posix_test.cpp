// Tests of the real file system on POSIX systems: permissions and modes,
// links, failures of reading and writing part way, and the base lock (flock)
// between processes.
#include "base/file_system.h"

#include <gtest/gtest.h>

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
#include <system_error>
#include <vector>

#include "platform_probes.h"
#include "temp_folder.h"

namespace besedka {

// Tries to take the lock file's flock through a separate open file
// description, as another process would.
bool OtherHolderCanLock(const std::filesystem::path& lock_file) {
  int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
}

void MoveFolderTimeOn(const std::filesystem::path& folder) {
  std::filesystem::last_write_time(
      folder, std::filesystem::last_write_time(folder) + std::chrono::seconds(1));
}

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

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

class DiskFileSystemPosixTest : public ::testing::Test {
 protected:
  DiskFileSystemPosixTest() : files_(MakeDiskFileSystem(folder_.path())) {}

  TempFolder folder_;
  std::unique_ptr<FileSystem> files_;
};

TEST_F(DiskFileSystemPosixTest, ReadOfUnreadableFileCannotOpen) {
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

TEST_F(DiskFileSystemPosixTest, ReplaceKeepsThePermissionsOfTheOldFile) {
  for (mode_t mode : {0600, 0640, 0664, 0604}) {
    folder_.Write("Base/W2.Dat", "old");
    ASSERT_EQ(::chmod((folder_ / "Base/W2.Dat").c_str(), mode), 0);
    ASSERT_EQ(files_->ReplaceFile("Base\\W2.Dat", "new"), WriteStatus::kOk);
    EXPECT_EQ(ModeOf(folder_ / "Base/W2.Dat"), mode) << std::oct << mode;
  }
}

TEST_F(DiskFileSystemPosixTest, NewFileGetsTheModeOfAnyNewFile) {
  folder_.MakeFolder("Base");
  const mode_t mask = ::umask(022);
  ASSERT_EQ(files_->ReplaceFile("Base\\New.Dat", "x"), WriteStatus::kOk);
  ::umask(mask);
  EXPECT_EQ(ModeOf(folder_ / "Base/New.Dat"), 0644u);
}

TEST_F(DiskFileSystemPosixTest, ReplaceThroughALinkChangesTheLinkedFile) {
  folder_.Write("Elsewhere/Real.Dat", "old");
  folder_.MakeFolder("Base");
  fs::create_symlink("../Elsewhere/Real.Dat", folder_ / "Base/Words.Dat");
  ASSERT_EQ(files_->ReplaceFile("Base\\Words.Dat", "new"), WriteStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(folder_ / "Base/Words.Dat"));
  EXPECT_EQ(folder_.Read("Elsewhere/Real.Dat"), "new");
}

// Refusals that must leave the old file byte for byte and no temporary file
// behind, as any user, root included.
TEST_F(DiskFileSystemPosixTest, ReadOnlyFileIsRefusedEvenWhereTheFolderAllowsIt) {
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

TEST_F(DiskFileSystemPosixTest, ReadOnlyFolderIsRefused) {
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

TEST_F(DiskFileSystemPosixTest, WriteThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string old_content(100, 'o');
  folder_.Write("Base/Words.Dat", old_content);
  FileSystem& files = *files_;
  int result = InChildWithFileSizeLimit(4096, [&files] {
    WriteStatus status = files.ReplaceFile("Base\\Words.Dat", std::string(100000, 'n'));
    if (status != WriteStatus::kWriteFailed) return 1;
    // The system's own words for the failed write.
    return files.WriteFailureReason() == std::generic_category().message(EFBIG) ? 0 : 2;
  });
  EXPECT_EQ(result, 0) << "1: the replace did not report kWriteFailed; 2: not the system's reason";
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), old_content);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"Words.Dat"}));
}

TEST_F(DiskFileSystemPosixTest, SecondLockWaitsForTheFirst) {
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

TEST_F(DiskFileSystemPosixTest, LockOfADeadProcessIsReleased) {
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

TEST_F(DiskFileSystemPosixTest, LockIsNotInheritedByProgramsStarted) {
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

TEST_F(DiskFileSystemPosixTest, WriterKilledBeforeItsRenameLeavesTheOldFileAndTheNextLockClears) {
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

TEST_F(DiskFileSystemPosixTest, NoLockInAReadOnlyFolder) {
  if (RunningAsRoot()) {
    GTEST_SKIP() << "root creates the lock file in any folder whatever its mode";
  }
  folder_.MakeFolder("Base");
  fs::permissions(folder_ / "Base", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(files_->LockBase(), nullptr);
}

}  // namespace
}  // namespace besedka
