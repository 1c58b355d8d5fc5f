// Keeping a damaged file beside it under a name that no file has.
#include "base/damaged_copy.h"

#include "base/file_system.h"
#include "base/line_store.h"

namespace besedka {
namespace {

constexpr int kMostCopies = 99;

// Refuses every piece: a read through it only tells whether the file is
// there.
class NoBytes : public ByteSink {
 public:
  bool Write(std::string_view) override { return false; }
};

// Hands pieces on, noting whether one was refused.
class WatchedSink : public ByteSink {
 public:
  explicit WatchedSink(ByteSink& target) : target_(target) {}
  bool Write(std::string_view piece) override {
    if (target_.Write(piece)) return true;
    refused_ = true;
    return false;
  }
  bool refused() const { return refused_; }

 private:
  ByteSink& target_;
  bool refused_ = false;
};

bool Exists(FileSystem& files, std::string_view name) {
  NoBytes none;
  return files.ReadFileInPieces(name, none) != ReadStatus::kCannotOpen;
}

}  // namespace

std::string KeepDamagedFile(FileSystem& files, std::string_view name) {
  std::string copy = std::string(name) + ".damaged";
  for (int n = 2; Exists(files, copy); ++n) {
    if (n > kMostCopies) throw StoreError("Cannot create file " + copy);
    copy = std::string(name) + ".damaged-" + std::to_string(n);
  }
  // A read that broke off is the file's failure; a piece the copy refused,
  // the copy's.
  ReadStatus read_failure = ReadStatus::kOk;
  const WriteStatus written = files.ReplaceFileFrom(copy, [&](ByteSink& out) {
    WatchedSink watched(out);
    const ReadStatus read = files.ReadFileInPieces(name, watched);
    if (read != ReadStatus::kOk && !watched.refused()) read_failure = read;
    return read == ReadStatus::kOk;
  });
  if (read_failure != ReadStatus::kOk) throw LoadError(read_failure, name);
  switch (written) {
    case WriteStatus::kOk:
      return copy;
    case WriteStatus::kCannotCreate:
      throw StoreError("Cannot create file " + copy);
    case WriteStatus::kWriteFailed:
      break;
  }
  throw SaveError(copy, files.WriteFailureReason());
}

}  // namespace besedka
