// The real file system on Windows: whole-file reads during which other
// programs may read the file but not write it, durable replacement (a
// temporary file beside the target, FlushFileBuffers, MoveFileExW with
// write-through) and the phrase base lock (LockFileEx), which also clears
// away the temporary files of writers that died part way.
#include <windows.h>
// FileSystem::ReplaceFile is ours, not the Win32 call the header names so.
#undef ReplaceFile

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/file_names.h"
#include "base/file_system.h"
#include "base/temporary_names.h"
#include "text/wide_text.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// The most one ReadFile or WriteFile call is given: their counts are DWORDs.
constexpr std::size_t kLargestCall = 1 << 30;

// Closes a handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now, reporting whether the close succeeded.
  bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void Reset(HANDLE handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// Removes the temporary file unless the rename has taken it. Its handle must
// be closed first: a file open without delete sharing cannot be removed.
class TemporaryFile {
 public:
  explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

class LockFileBaseLock : public BaseLock {
 public:
  explicit LockFileBaseLock(HANDLE file) : file_(file) {}
  // Closing the handle releases the lock too; unlocking first releases it
  // at once, where the system may take its time over a closed handle's locks.
  ~LockFileBaseLock() override {
    OVERLAPPED whole = {};
    UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file_);
  }

 private:
  HANDLE file_;
};


bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min(content.size(), kLargestCall));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), wanted, &written, nullptr) || written == 0) {
      return false;
    }
    content.remove_prefix(written);
  }
  return true;
}

// Writes every piece it is given to a file; keeps the system's error of a
// write that failed.
class HandleSink : public ByteSink {
 public:
  explicit HandleSink(HANDLE file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    if (WriteAll(file_, bytes)) return true;
    error_ = GetLastError();
    return false;
  }
  DWORD error() const { return error_; }

 private:
  HANDLE file_;
  DWORD error_ = ERROR_SUCCESS;
};

// The system's message for an error code, in the user's language, in
// Windows-1251, without the full stop and line break it ends with.
std::string ErrorText(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (length == 0 || message == nullptr) return "error " + std::to_string(error);
  std::wstring_view text(message, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.remove_suffix(1);
  }
  std::string cp1251 = WideToCp1251(text);
  LocalFree(message);
  return cp1251;
}

// The attributes a replacement keeps: the rename leaves the file with the
// temporary file's, so the temporary file is made with these of the old one.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A file that another program holds open without sharing it refuses to be
// opened or renamed over: a reader of ours while the file is replaced (the
// rename holds the target for a moment), a writer of ours while another
// program reads it, a virus scanner or an indexer. Such holds are mostly
// short, so the open or the rename is tried again for a while before the
// file counts as in use.
constexpr int kInUseAttempts = 200;
constexpr DWORD kInUsePauseMilliseconds = 10;

// Reading refused for a moment: another handle holds the file for deletion
// (a rename over it), or for writing.
bool IsSharingViolation(DWORD error) { return error == ERROR_SHARING_VIOLATION; }

// A rename refused while the target is open: Windows reports it as a
// sharing violation or as access denied.
bool IsInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Opened for reading, the file may be read by other programs meanwhile but
// not written, renamed over or removed. A folder does not open this way.
HANDLE OpenForReading(const fs::path& path) {
  for (int attempt = 1;; ++attempt) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE || !IsSharingViolation(GetLastError()) ||
        attempt == kInUseAttempts) {
      return file;
    }
    Sleep(kInUsePauseMilliseconds);
  }
}

// Removes the temporary files that replaces in the folder left behind (see
// the POSIX version for why this is safe while the base lock is held, and
// why random names are cleared rather than one fixed name per target). A
// removal that fails is left to the next lock.
void RemoveStaleTemporaries(const fs::path& folder) {
  WIN32_FIND_DATAW entry;
  const fs::path pattern = folder / L"*";
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsTemporaryName(WideToUtf8(entry.cFileName))) {
      DeleteFileW((folder / entry.cFileName).c_str());
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// The time the folder's entries last changed; zero when it cannot be had.
FILETIME FolderTime(const fs::path& folder) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) return {};
  return data.ftLastWriteTime;
}

bool IsFolder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Sharing everything: others may read, write, rename and remove.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A FILETIME in nanoseconds since 1601.
std::int64_t Nanoseconds(const FILETIME& time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

class DiskFileSystem : public FileSystem {
 public:
  explicit DiskFileSystem(fs::path working_dir) : working_dir_(std::move(working_dir)) {}

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override {
    return ReadFileFrom(name, 0, sink);
  }

  ReadStatus ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink) override {
    Handle file(OpenForReading(ResolveFileName(working_dir_, name)));
    if (!file.valid()) return ReadStatus::kCannotOpen;
    const bool disk_file = GetFileType(file.get()) == FILE_TYPE_DISK;
    if (offset > 0) {
      // Only a file on the disk can be read from a place in it.
      LARGE_INTEGER at;
      at.QuadPart = static_cast<LONGLONG>(offset);
      if (!disk_file || !SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) {
        return ReadStatus::kCannotOpen;
      }
    }
    // One buffer for every read of the thread: after the first read its
    // pages are there, and a piece stays in the cache while it is used. A
    // fold in the background reads while the window's thread may read;
    // a sink must not read through a disk file system while it takes one.
    thread_local const std::unique_ptr<char[]> piece = std::make_unique<char[]>(kReadPieceSize);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), piece.get(), static_cast<DWORD>(kReadPieceSize), &got,
                      nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) break;
        return ReadStatus::kReadFailed;
      }
      if (got == 0) break;
      if (!sink.Write(std::string_view(piece.get(), got))) return ReadStatus::kReadFailed;
      if (disk_file && got < kReadPieceSize) break;
    }
    return ReadStatus::kOk;
  }

  FileStamp StampOf(std::string_view name) override {
    // Asking for no more than the attributes, with every sharing, lets others
    // read, write and rename the file meanwhile.
    Handle file(CreateFileW(ResolveFileName(working_dir_, name).c_str(), FILE_READ_ATTRIBUTES,
                            kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.get(), &information)) return {};
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    FileStamp stamp;
    stamp.known = true;
    stamp.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                 information.nFileSizeLow;
    stamp.modified = Nanoseconds(information.ftLastWriteTime);
    stamp.device = information.dwVolumeSerialNumber;
    stamp.identity = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
    stamp.settled = Nanoseconds(now) - stamp.modified >= kSettledAfter;
    stamp.read_only = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return stamp;
  }

  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override {
    write_failure_.clear();
    fs::path target = ResolveFileName(working_dir_, name);
    // Through a link, the file it names is replaced, not the link.
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
      fs::path linked = fs::canonical(target, error);
      if (!error) target = std::move(linked);
    }

    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    const bool exists = old_attributes != INVALID_FILE_ATTRIBUTES;
    // A missing folder, or a name that cannot be looked at, is refused here.
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return WriteStatus::kCannotCreate;
    if (exists && (old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
      return WriteStatus::kCannotCreate;
    }
    if (exists) {
      // The file keeps its name as spelt on disk: the rename would give it
      // the letter case of the name asked for.
      WIN32_FIND_DATAW found;
      const HANDLE search = FindFirstFileW(target.c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        target.replace_filename(found.cFileName);
      }
    }
    DWORD new_attributes = exists ? old_attributes & kKeptAttributes : 0;
    if (new_attributes == 0) new_attributes = FILE_ATTRIBUTE_NORMAL;

    fs::path folder = target.parent_path();
    if (folder.empty()) folder = L".";
    const std::string target_name = PathToUtf8(target.filename());

    fs::path temporary_path;
    Handle file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
      temporary_path = folder / Utf8ToPath(TemporaryName(target_name));
      HANDLE created = CreateFileW(temporary_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, new_attributes, nullptr);
      if (created != INVALID_HANDLE_VALUE) {
        file.Reset(created);
      } else if (GetLastError() != ERROR_FILE_EXISTS) {
        return WriteStatus::kCannotCreate;
      }
    }
    if (!file.valid()) return WriteStatus::kCannotCreate;
    TemporaryFile temporary(temporary_path);

    HandleSink sink(file.get());
    if (!write(sink)) {
      file.Close();
      return WriteFailed(sink.error());
    }
    if (!FlushFileBuffers(file.get())) {
      const DWORD failure = GetLastError();
      file.Close();
      return WriteFailed(failure);
    }
    if (!file.Close()) return WriteFailed(GetLastError());

    // Write-through: the call returns once the rename is on the disk.
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    for (int attempt = 1;; ++attempt) {
      if (MoveFileExW(temporary.path().c_str(), target.c_str(), kFlags)) break;
      const DWORD failure = GetLastError();
      if (!IsInUse(failure)) return WriteFailed(failure);
      if (attempt == kInUseAttempts) return WriteStatus::kCannotCreate;
      Sleep(kInUsePauseMilliseconds);
    }
    temporary.Keep();
    return WriteStatus::kOk;
  }

  std::string WriteFailureReason() const override { return write_failure_; }

  WriteStatus AppendToFile(std::string_view name, std::string_view bytes) override {
    write_failure_.clear();
    const fs::path target = ResolveFileName(working_dir_, name);
    Handle file;
    for (int attempt = 1; !file.valid(); ++attempt) {
      const HANDLE opened = CreateFileW(target.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (opened != INVALID_HANDLE_VALUE) {
        file.Reset(opened);
      } else if (!IsSharingViolation(GetLastError()) || attempt == kInUseAttempts) {
        return WriteStatus::kCannotCreate;
      } else {
        Sleep(kInUsePauseMilliseconds);
      }
    }
    HandleSink sink(file.get());
    if (!sink.Write(bytes)) {
      file.Close();
      return WriteFailed(sink.error());
    }
    // The data, the length and, for a new file, its entry in the folder.
    if (!FlushFileBuffers(file.get())) {
      const DWORD failure = GetLastError();
      file.Close();
      return WriteFailed(failure);
    }
    if (!file.Close()) return WriteFailed(GetLastError());
    return WriteStatus::kOk;
  }

  bool RemoveFile(std::string_view name) override {
    const fs::path target = ResolveFileName(working_dir_, name);
    for (int attempt = 1;; ++attempt) {
      if (DeleteFileW(target.c_str())) return true;
      const DWORD failure = GetLastError();
      if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return true;
      if (!IsInUse(failure) || attempt == kInUseAttempts) return false;
      Sleep(kInUsePauseMilliseconds);
    }
  }

  std::unique_ptr<BaseLock> LockBase() override {
    const fs::path folder = ResolveFileName(working_dir_, "Base");
    if (!IsFolder(folder)) return nullptr;
    const fs::path lock_path = folder / kLockFileName;
    // Not inherited by programs the process starts: no security attributes
    // ask for it. Hidden, as on other systems a dot file is.
    Handle file(CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.valid()) {
      // A lock file left in a folder that has since become read-only
      // still locks: LockFileEx needs no write access.
      file.Reset(CreateFileW(lock_path.c_str(), GENERIC_READ, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!file.valid()) return nullptr;
    OVERLAPPED whole = {};
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
      return nullptr;
    }
    // A temporary file can only have been left behind if the folder changed
    // since it was last cleared.
    const FILETIME folder_time = FolderTime(folder);
    if (folder != cleared_folder_ || CompareFileTime(&folder_time, &cleared_folder_time_) != 0 ||
        (folder_time.dwLowDateTime == 0 && folder_time.dwHighDateTime == 0)) {
      RemoveStaleTemporaries(folder);
      cleared_folder_ = folder;
      cleared_folder_time_ = folder_time;
    }
    return std::make_unique<LockFileBaseLock>(file.Release());
  }

 private:
  // kWriteFailed, keeping the system's reason; ERROR_SUCCESS gives none.
  WriteStatus WriteFailed(DWORD error) {
    write_failure_ = error == ERROR_SUCCESS ? std::string() : ErrorText(error);
    return WriteStatus::kWriteFailed;
  }

  fs::path working_dir_;
  std::string write_failure_;  // see WriteFailureReason
  // The folder whose stale temporaries were last removed, and its time then.
  fs::path cleared_folder_;
  FILETIME cleared_folder_time_{};
};

}  // namespace

std::unique_ptr<FileSystem> MakeDiskFileSystem(fs::path working_dir) {
  return std::make_unique<DiskFileSystem>(std::move(working_dir));
}

}  // namespace besedka
