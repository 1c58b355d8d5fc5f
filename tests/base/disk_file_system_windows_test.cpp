// Tests of the real file system on Windows: the read-only attribute, the
// attributes a replacement keeps, the sharing of a file being read, and the
// base lock (LockFileEx) between holders.
#include "base/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>
// FileSystem::ReplaceFile is ours, not the Win32 call the header names so.
#undef ReplaceFile

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform_probes.h"
#include "temp_folder.h"

namespace besedka {

bool OtherHolderCanLock(const std::filesystem::path& lock_file) {
  HANDLE file = CreateFileW(lock_file.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole = {};
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                 MAXDWORD, MAXDWORD, &whole);
  if (locked) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  return locked;
}

// A folder's time is set through a handle that only backup semantics open.
void MoveFolderTimeOn(const std::filesystem::path& folder) {
  HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  FILETIME written;
  ASSERT_TRUE(GetFileTime(handle, nullptr, nullptr, &written));
  ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
  time.QuadPart += 10'000'000;  // one second in 100 ns steps
  written = {time.LowPart, time.HighPart};
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
  CloseHandle(handle);
}

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

DWORD AttributesOf(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

class DiskFileSystemWindowsTest : public ::testing::Test {
 protected:
  DiskFileSystemWindowsTest() : files_(MakeDiskFileSystem(folder_.path())) {}

  TempFolder folder_;
  std::unique_ptr<FileSystem> files_;
};

// Refusals that must leave the old file byte for byte, its attributes, and
// no temporary file behind.
TEST_F(DiskFileSystemWindowsTest, ReadOnlyFileIsRefused) {
  folder_.Write("Base/X.Dat", "keep me");
  const fs::path file = folder_ / "Base/X.Dat";
  for (DWORD attributes : {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
                           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}) {
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), attributes));
    const DWORD before = AttributesOf(file);
    EXPECT_EQ(files_->ReplaceFile("Base\\X.Dat", "new"), WriteStatus::kCannotCreate)
        << std::hex << attributes;
    EXPECT_EQ(AttributesOf(file), before);
    EXPECT_EQ(folder_.Read("Base/X.Dat"), "keep me");
    EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"X.Dat"}));
  }
}

TEST_F(DiskFileSystemWindowsTest, ReplaceKeepsTheHiddenAttribute) {
  folder_.Write("Base/W2.Dat", "old");
  const fs::path file = folder_ / "Base/W2.Dat";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(files_->ReplaceFile("Base\\W2.Dat", "new"), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/W2.Dat"), "new");
  EXPECT_TRUE(AttributesOf(file) & FILE_ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_EQ(files_->ReplaceFile("Base\\W2.Dat", "newer"), WriteStatus::kOk);
  EXPECT_FALSE(AttributesOf(file) & FILE_ATTRIBUTE_HIDDEN);
}

// While the program reads a file, other programs may read it too, but
// neither write it nor replace it: such a save is refused as for a file in
// use, and the file stays as it was.
TEST_F(DiskFileSystemWindowsTest, FileBeingReadMayBeReadButNotWritten) {
  const std::string content(3 * FileSystem::kReadPieceSize, 'w');
  folder_.Write("Base/Words.Dat", content);
  const fs::path file = folder_ / "Base/Words.Dat";

  class Probe : public ByteSink {
   public:
    Probe(const fs::path& file, const fs::path& folder) : file_(file), folder_(folder) {}
    bool Write(std::string_view) override {
      if (probed_) return true;
      probed_ = true;
      constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      HANDLE reader = CreateFileW(file_.c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      other_could_read = reader != INVALID_HANDLE_VALUE;
      if (other_could_read) CloseHandle(reader);
      HANDLE writer = CreateFileW(file_.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      other_could_write = writer != INVALID_HANDLE_VALUE;
      if (other_could_write) CloseHandle(writer);
      replace = MakeDiskFileSystem(folder_)->ReplaceFile("Base\\Words.Dat", "other");
      return true;
    }
    bool other_could_read = false;
    bool other_could_write = true;
    WriteStatus replace = WriteStatus::kOk;

   private:
    fs::path file_, folder_;
    bool probed_ = false;
  } probe(file, folder_.path());

  ASSERT_EQ(files_->ReadFileInPieces("Base\\Words.Dat", probe), ReadStatus::kOk);
  EXPECT_TRUE(probe.other_could_read);
  EXPECT_FALSE(probe.other_could_write);
  EXPECT_EQ(probe.replace, WriteStatus::kCannotCreate);
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), content);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"Words.Dat"}));
}

// A program that holds the file open without sharing it (an editor, say)
// makes a save fail as for a file in use; once it lets go, the save works.
TEST_F(DiskFileSystemWindowsTest, FileHeldByAnotherProgramIsInUse) {
  folder_.Write("Base/W1.Dat", "old");
  const fs::path file = folder_ / "Base/W1.Dat";
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files_->ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kCannotCreate);
  CloseHandle(held);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "old");
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"W1.Dat"}));
  EXPECT_EQ(files_->ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kOk);
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), "new");
}

TEST_F(DiskFileSystemWindowsTest, SecondLockWaitsForTheFirst) {
  folder_.MakeFolder("Base");
  std::unique_ptr<BaseLock> first = files_->LockBase();
  ASSERT_NE(first, nullptr);
  std::atomic<bool> second_taken = false;
  std::thread other([&] {
    // Another holder, as another process has one: its own handle.
    std::unique_ptr<BaseLock> second = MakeDiskFileSystem(folder_.path())->LockBase();
    second_taken = second != nullptr;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(second_taken) << "the lock was taken while held";
  first.reset();
  other.join();
  EXPECT_TRUE(second_taken);
}

}  // namespace
}  // namespace besedka
