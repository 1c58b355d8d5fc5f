// The real file system on POSIX systems: whole-file reads, durable
// replacement (write a temporary file beside the target, sync it, rename it
// over the target) and the phrase base lock (flock), which also clears away
// the temporary files of writers that died part way.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/file_names.h"
#include "base/file_system.h"
#include "base/temporary_names.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting whether the close succeeded: a failed close can be
  // the first sign of a failed write.
  bool Close() {
    int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the rename has taken it.
class TemporaryFile {
 public:
  explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

class FlockBaseLock : public BaseLock {
 public:
  explicit FlockBaseLock(int fd) : fd_(fd) {}
  ~FlockBaseLock() override { ::close(fd_); }  // closing releases the flock

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes every piece it is given to a descriptor; keeps the system's error
// of a write that failed.
class DescriptorSink : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override {
    if (WriteAll(fd_, bytes)) return true;
    error_ = errno;
    return false;
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// The system's message for an error number, in Windows-1251 (the message
// is UTF-8 where the locale translates it).
std::string ErrorText(int error) { return Utf8ToCp1251(std::generic_category().message(error)); }

// Removes the temporary files that replaces in the folder left behind: a
// writer killed between creating its temporary file and renaming it over the
// target never removes it. Called with the base lock held. Every writer of
// the phrase base (a turn, the Exit command, besedka-base save) holds that
// lock from before it creates its temporary file until after the rename, so
// while we hold it no temporary file in the folder belongs to a live writer.
// A writer that does not hold this folder's lock (besedka-base saving a file
// of another folder's Base) can lose its temporary file here; its rename then
// fails and reports the save as failed, with the target untouched.
//
// Random names cleared here, rather than one fixed temporary name per target:
// a fixed name is cleared only by the next save of that same target, which
// for the log or a rarely chosen list may be far off, and two writers that do
// not share the lock would write into the one file at once.
//
// A removal that fails is left to the next lock.
void RemoveStaleTemporaries(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryName(entry->d_name)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

// Makes a rename in the folder durable. Some file systems cannot sync a
// folder; the new content is in place by then, so a failure changes nothing
// that the caller could act on.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class DiskFileSystem : public FileSystem {
 public:
  explicit DiskFileSystem(fs::path working_dir)
      : working_dir_(std::move(working_dir)) {}

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override {
    return ReadFileFrom(name, 0, sink);
  }

  ReadStatus ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink) override {
    Descriptor file(OpenForReading(name));
    if (file.get() < 0) return ReadStatus::kCannotOpen;
    struct stat status;
    if (::fstat(file.get(), &status) != 0) return ReadStatus::kReadFailed;
    if (S_ISDIR(status.st_mode)) return ReadStatus::kCannotOpen;
    // Only a file on the disk can be read from a place in it.
    if (offset > 0 && (!S_ISREG(status.st_mode) ||
                       ::lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0)) {
      return ReadStatus::kCannotOpen;
    }
    // One buffer for every read of the thread: after the first read its
    // pages are there, and a piece stays in the cache while it is used. A
    // fold in the background reads while the window's thread may read;
    // a sink must not read through a disk file system while it takes one.
    thread_local const std::unique_ptr<char[]> piece = std::make_unique<char[]>(kReadPieceSize);
    for (;;) {
      const ssize_t got = ::read(file.get(), piece.get(), kReadPieceSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        return ReadStatus::kReadFailed;
      }
      if (got == 0) break;
      if (!sink.Write(std::string_view(piece.get(), static_cast<size_t>(got)))) {
        return ReadStatus::kReadFailed;
      }
      // A regular file gives less than asked only at its end, which saves
      // the call that would return nothing.
      if (S_ISREG(status.st_mode) && static_cast<size_t>(got) < kReadPieceSize) break;
    }
    return ReadStatus::kOk;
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

    struct stat old_status;
    const bool exists = ::stat(target.c_str(), &old_status) == 0;
    if (!exists && errno != ENOENT) return WriteStatus::kCannotCreate;
    if (exists) {
      if (!S_ISREG(old_status.st_mode)) return WriteStatus::kCannotCreate;
      // Decided on the mode bits, not on access(): a user who can rename in
      // the folder, root above all, could otherwise replace a file that was
      // made read-only to protect it.
      if ((old_status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return WriteStatus::kCannotCreate;
      }
    }

    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string target_name = target.filename().string();

    Descriptor file;
    fs::path temporary_path;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
      temporary_path = folder / TemporaryName(target_name);
      // A new file gets what any new file gets, 0666 under the umask. A
      // replacement starts private and is given the old file's mode below,
      // so that where the mode cannot be set it errs on the private side.
      int fd = ::open(temporary_path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
      if (fd >= 0) {
        file.Reset(fd);
      } else if (errno != EEXIST) {
        return WriteStatus::kCannotCreate;
      }
    }
    if (file.get() < 0) return WriteStatus::kCannotCreate;
    TemporaryFile temporary(temporary_path);

    if (exists) {
      // Both are kept where the system allows: the owner only for root or
      // the owner itself, the mode not on file systems without modes (FAT).
      // Neither is worth losing the save for.
      [[maybe_unused]] int kept_owner =
          ::fchown(file.get(), old_status.st_uid, old_status.st_gid);
      [[maybe_unused]] int kept_mode = ::fchmod(file.get(), old_status.st_mode & 07777);
    }
    DescriptorSink sink(file.get());
    if (!write(sink)) return WriteFailed(sink.error());
    if (::fsync(file.get()) != 0) return WriteFailed(errno);
    if (!file.Close()) return WriteFailed(errno);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return WriteFailed(errno);
    temporary.Keep();
    SyncFolder(folder);
    return WriteStatus::kOk;
  }

  std::string WriteFailureReason() const override { return write_failure_; }

  WriteStatus AppendToFile(std::string_view name, std::string_view bytes) override {
    write_failure_.clear();
    const fs::path target = ResolveFileName(working_dir_, name);
    struct stat status;
    const bool existed = ::stat(target.c_str(), &status) == 0;
    if (existed && !S_ISREG(status.st_mode)) return WriteStatus::kCannotCreate;
    Descriptor file(::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) return WriteStatus::kCannotCreate;
    if (!WriteAll(file.get(), bytes)) return WriteFailed(errno);
    // The data and the length that reaches it; the times can wait.
    if (::fdatasync(file.get()) != 0) return WriteFailed(errno);
    if (!file.Close()) return WriteFailed(errno);
    if (!existed) {
      fs::path folder = target.parent_path();
      SyncFolder(folder.empty() ? fs::path(".") : folder);
    }
    return WriteStatus::kOk;
  }

  bool RemoveFile(std::string_view name) override {
    const fs::path target = ResolveFileName(working_dir_, name);
    if (::unlink(target.c_str()) != 0) return errno == ENOENT;
    fs::path folder = target.parent_path();
    SyncFolder(folder.empty() ? fs::path(".") : folder);
    return true;
  }

  FileStamp StampOf(std::string_view name) override {
    struct stat status;
    const fs::path exact = ExactFileName(working_dir_, name);
    if (::stat(exact.c_str(), &status) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return {};
      const fs::path path = ResolveFileName(working_dir_, name);
      if (path == exact || ::stat(path.c_str(), &status) != 0) return {};
    }
    if (!S_ISREG(status.st_mode)) return {};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp;
    stamp.known = true;
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    stamp.modified = Nanoseconds(status.st_mtim);
    stamp.changed = Nanoseconds(status.st_ctim);
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.identity = static_cast<std::uint64_t>(status.st_ino);
    stamp.read_only = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // A write sets both times to now: it is seen when either was older.
    stamp.settled = Nanoseconds(now) - std::min(stamp.modified, stamp.changed) >= kSettledAfter;
    return stamp;
  }

  std::unique_ptr<BaseLock> LockBase() override {
    // The folder as the program spells it first, which is one call where it
    // exists so; else found ignoring case.
    fs::path folder = working_dir_ / "Base";
    int fd = OpenLockFile(folder);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      folder = ResolveFileName(working_dir_, "Base");
      struct stat status;
      if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return nullptr;
      }
      fd = OpenLockFile(folder);
    }
    if (fd < 0) return nullptr;
    Descriptor lock_file(fd);
    while (::flock(lock_file.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return nullptr;
    }
    // A temporary file can only have been left behind if the folder changed
    // since it was last cleared: listing it on every lock would cost more
    // than the read of a small file.
    struct stat folder_status;
    if (::stat(folder.c_str(), &folder_status) != 0 ||
        !SameTime(folder_status.st_mtim, cleared_folder_time_) || folder != cleared_folder_) {
      RemoveStaleTemporaries(folder);
      cleared_folder_ = folder;
      cleared_folder_time_ = folder_status.st_mtim;
    }
    return std::make_unique<FlockBaseLock>(lock_file.Release());
  }

 private:
  // kWriteFailed, keeping the system's reason; error 0 gives none.
  WriteStatus WriteFailed(int error) {
    write_failure_ = error == 0 ? std::string() : ErrorText(error);
    return WriteStatus::kWriteFailed;
  }

  // The file opened as the name is spelt, or else as ResolveFileName finds
  // it: where the exact spelling exists the two are the same file, and the
  // first costs no look-up of each component.
  int OpenForReading(std::string_view name) const {
    const fs::path exact = ExactFileName(working_dir_, name);
    const int fd = ::open(exact.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
    const fs::path path = ResolveFileName(working_dir_, name);
    if (path == exact) return -1;
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }

  // A lock file left in a folder that has since become read-only still
  // locks: flock needs no write access.
  static int OpenLockFile(const fs::path& folder) {
    const fs::path lock_path = folder / kLockFileName;
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
    return ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  }

  static std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  }

  static bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }

  fs::path working_dir_;
  std::string write_failure_;  // see WriteFailureReason
  // The folder whose stale temporaries were last removed, and its
  // modification time then; an unset time never matches.
  fs::path cleared_folder_;
  timespec cleared_folder_time_{-1, -1};
};

}  // namespace

std::unique_ptr<FileSystem> MakeDiskFileSystem(fs::path working_dir) {
  return std::make_unique<DiskFileSystem>(std::move(working_dir));
}

}  // namespace besedka
