// The one seam through which the program touches files: read a whole file,
// replace a file durably, lock the phrase base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/line_sink.h"

namespace besedka {

enum class ReadStatus {
  kOk,
  kCannotOpen,  // missing, a folder, or not readable
  kReadFailed,  // opened, but reading failed part way
};

enum class WriteStatus {
  kOk,
  kCannotCreate,  // folder missing, target read-only or not a file, ...
  kWriteFailed,   // created, but writing or committing failed
};

// What a file is now, as cheaply as the system tells it, without reading it:
// its size, its modification time at the system's full resolution, and its
// identity (device and inode on POSIX, volume and file index on Windows).
// Every replacement by this program gives a new identity (the rename puts a
// new file in place), so two equal stamps of a file taken under the base lock
// mean that no program of ours wrote it in between. Another program that
// writes the same number of bytes into the same file within one tick of the
// modification time leaves the stamp as it was; `settled` says that can no
// longer happen: the modification time (or, on POSIX, the status change time)
// was at least kSettledAfter older than the moment the stamp was taken, so
// any later write shows in the times.
// Readers trust an unsettled stamp only after reading the file once more.
struct FileStamp {
  bool known = false;  // false: the file is missing, or the system cannot tell
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the system's epoch
  // The last change of the file's status (POSIX), which no program can set
  // back as it can the modification time; 0 where the system has none.
  std::int64_t changed = 0;
  std::uint64_t device = 0;
  std::uint64_t identity = 0;
  bool settled = false;
  // The file has no write permission at all, so that ReplaceFileFrom
  // refuses it.
  bool read_only = false;
  // Equal stamps describe the same file, unchanged; an unknown stamp equals
  // nothing. Whether either was settled does not count.
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.known && b.known && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed && a.device == b.device && a.identity == b.identity;
  }
};

class JournaledFileSystem;

// Held while it exists; destroying it releases the lock.
class BaseLock {
 public:
  virtual ~BaseLock() = default;
};

// File names are the program's own, relative to the working directory, with
// "\" or "/" between components: "Base\Words.Dat".
//
// Three calls make a file system: ReadFileInPieces, ReplaceFileFrom and
// LockBase. ReadFile and ReplaceFile are conveniences built on them; StampOf
// is an optional shortcut.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The largest piece ReadFileInPieces hands over at once.
  static constexpr std::size_t kReadPieceSize = 256 * 1024;

  // Reads the whole file, handing its bytes to sink in order, in pieces of
  // at most kReadPieceSize bytes, so that no copy of the whole file is made;
  // an empty file gives no piece. kCannotOpen comes before any piece. A sink
  // that refuses a piece ends the read with kReadFailed.
  virtual ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) = 0;

  // Writes the new content of a file into a sink; false when the sink
  // refused a piece.
  using ContentWriter = std::function<bool(ByteSink&)>;

  // Replaces the file with the content that write gives, piece by piece, so
  // that, whatever fails, the file holds either its old content or the new
  // one, never a mixture, and no temporary file stays behind; once kOk is
  // returned the new content is on the disk, not only in a cache. A writer
  // that refuses (returns false) gives kWriteFailed and leaves the old file.
  // The replacement keeps the old file's permissions. An existing file
  // without any write permission is refused with kCannotCreate, whoever asks
  // (root included).
  virtual WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) = 0;

  // Takes the exclusive lock of the phrase base (an operating-system lock on
  // the file ".besedka.lock" in the folder Base), waiting while another
  // process holds it; released when the result is destroyed or the process
  // dies, and never passed on to programs the process starts. Every writer
  // holds it from creating its temporary file to the rename, so once it is
  // taken, temporary files of ours left in Base by a writer that died are
  // removed. Returns nullptr when no lock can be had (a read-only or missing
  // folder): the caller goes on without it.
  virtual std::unique_ptr<BaseLock> LockBase() = 0;

  // Why this file system's last ReplaceFileFrom that gave kWriteFailed
  // failed, in the system's own words, in Windows-1251 ("No space left on
  // device"); empty when the system gave no reason (the writer refused) or
  // the file system knows none.
  virtual std::string WriteFailureReason() const { return {}; }

  // How long after its modification a file's stamp is settled: more than the
  // coarsest time resolution of the file systems a base lives on (FAT: 2 s).
  static constexpr std::int64_t kSettledAfter = 3'000'000'000;

  // The file's stamp now (see FileStamp), with the name found as
  // ReadFileInPieces finds it. A file system that cannot tell gives an
  // unknown stamp, and its readers then read the file to see what it is.
  virtual FileStamp StampOf(std::string_view name);

  // Appends the bytes to the end of the file, creating it when it is
  // missing; once kOk is returned they are on the disk, and so is a new
  // file's name in its folder. A failure may leave part of the bytes at the
  // end. Unless a file system does better, the file is read and replaced
  // with its bytes and the new ones.
  virtual WriteStatus AppendToFile(std::string_view name, std::string_view bytes);

  // ReadFileInPieces from byte `offset` on: the bytes before it are not
  // handed over (a file system that cannot seek reads and skips them).
  virtual ReadStatus ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink);

  // Removes the file, and makes its removal durable; true when it is gone,
  // or was not there. A file system that removes nothing says false.
  virtual bool RemoveFile(std::string_view name);

  // The journal of learning turns kept over this file system, when it is
  // one that keeps it (JournaledFileSystem); nullptr otherwise.
  virtual JournaledFileSystem* Journal() { return nullptr; }

  // Reads the whole file into *content, through ReadFileInPieces. On failure
  // *content is untouched.
  ReadStatus ReadFile(std::string_view name, std::string* content);

  // ReplaceFileFrom with the given content.
  WriteStatus ReplaceFile(std::string_view name, std::string_view content);
};

// Forwards every call to another file system, so that a file system which
// changes one call (a fault, a journal, no lock) overrides that call alone.
class FileSystemWrapper : public FileSystem {
 public:
  // target must outlive the wrapper.
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  // A wrapper of another wrapper forwards to it, through what it overrides
  // (a fault, a journal); a copy would forward past them to its target.
  explicit FileSystemWrapper(FileSystemWrapper& target) : target_(target) {}
  FileSystemWrapper(const FileSystemWrapper&) = delete;
  FileSystemWrapper& operator=(const FileSystemWrapper&) = delete;

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override {
    return target_.ReadFileInPieces(name, sink);
  }
  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override {
    return target_.ReplaceFileFrom(name, write);
  }
  std::unique_ptr<BaseLock> LockBase() override { return target_.LockBase(); }
  std::string WriteFailureReason() const override { return target_.WriteFailureReason(); }
  FileStamp StampOf(std::string_view name) override { return target_.StampOf(name); }
  WriteStatus AppendToFile(std::string_view name, std::string_view bytes) override {
    return target_.AppendToFile(name, bytes);
  }
  ReadStatus ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink) override {
    return target_.ReadFileFrom(name, offset, sink);
  }
  bool RemoveFile(std::string_view name) override { return target_.RemoveFile(name); }
  JournaledFileSystem* Journal() override { return target_.Journal(); }

  FileSystem& target() const { return target_; }

 private:
  FileSystem& target_;
};

// The real file system under working_dir. Names are matched ignoring letter
// case in every component; an exact match wins (see ResolveFileName in
// base/file_names.h); an absolute name is found the same way from the root.
std::unique_ptr<FileSystem> MakeDiskFileSystem(std::filesystem::path working_dir);

}  // namespace besedka
