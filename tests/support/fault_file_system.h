// Test helper: a file system that forwards to another, keeps a journal of
// every call, and makes chosen reads, replaces and locks fail, to act out a
// missing file, a full disk or a read-only base.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"

namespace besedka::test_support {

// Faults are matched by file name ignoring letter case and the separator,
// as the real file system matches names. A read or replace that is made to
// fail never reaches the target file system, so the target file stays
// exactly as it was (as it does on disk, where a replace is all or nothing).
//
//   MemoryFileSystem memory;
//   FaultFileSystem files(memory);
//   files.FailWrite("Base\\Words.Dat", WriteStatus::kWriteFailed, 1);
//   // the first save of the knowledge file succeeds, every later one fails
//   files.FailNthRead("Base\\W1.Dat", 2);
//   // the second read of the question list from now fails, no other
class FaultFileSystem : public FileSystemWrapper {
 public:
  explicit FaultFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override;
  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override;
  std::unique_ptr<BaseLock> LockBase() override;
  // After a replace made to fail here, the reason set; else the target's.
  std::string WriteFailureReason() const override;

  // Unknown unless TellStamps, so that readers read every file and meet
  // every read fault.
  FileStamp StampOf(std::string_view name) override;
  // Stamps come from the target, for tests of what a stamp decides.
  void TellStamps(bool tell = true) { tell_stamps_ = tell; }

  // Every read of name fails with status once the next `after` reads of it
  // have gone through.
  void FailRead(std::string_view name, ReadStatus status = ReadStatus::kCannotOpen,
                int after = 0);
  // The nth read of name from now (1: the next one) fails with status; the
  // reads before and after it go through.
  void FailNthRead(std::string_view name, int nth, ReadStatus status = ReadStatus::kCannotOpen);
  // Every replace of name fails with status once the next `after` replaces of
  // it have gone through.
  void FailWrite(std::string_view name, WriteStatus status = WriteStatus::kCannotCreate,
                 int after = 0);
  // The nth replace of name from now fails with status, no other.
  void FailNthWrite(std::string_view name, int nth,
                    WriteStatus status = WriteStatus::kCannotCreate);
  // Replaces of any file fail with status, after the next n replaces have
  // gone through: a disk that fills up part way through a turn.
  void FailWriteAfter(int n, WriteStatus status = WriteStatus::kWriteFailed);
  // The system's reason that replaces made to fail with kWriteFailed give
  // ("No space left on device"); none by default.
  void SetWriteFailureReason(std::string reason) { write_failure_reason_ = std::move(reason); }
  // LockBase gives nullptr, as for a read-only folder.
  void RefuseLock(bool refuse = true) { refuse_lock_ = refuse; }
  // Removes every fault; the journal stays.
  void ClearFaults();

  // Every call in order, with the name as the caller passed it and the
  // outcome: "read Base\X.Dat", "read Base\X.Dat: cannot open",
  // "replace Base\W1.Dat", "replace Base\W1.Dat: write failed", "lock",
  // "lock: refused", and "unlock" when a lock given out is released.
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The number of replaces of name that reached the target file system.
  int writes_of(std::string_view name) const;
  // The number of locks asked for, refused ones included.
  int locks_asked() const { return locks_asked_; }

 private:
  template <typename Status>
  struct Fault {
    Status status;
    int passes_left;  // calls let through before it strikes
    bool once;        // strikes once, then is gone
  };
  template <typename Status>
  using Faults = std::map<std::string, Fault<Status>>;

  template <typename Status>
  static bool Strikes(Faults<Status>& faults, std::string_view name, Status* status);

  Faults<ReadStatus> read_faults_;
  Faults<WriteStatus> write_faults_;
  bool fail_all_writes_ = false;
  Fault<WriteStatus> all_writes_fault_{WriteStatus::kOk, 0, false};
  bool refuse_lock_ = false;
  bool tell_stamps_ = false;
  std::string write_failure_reason_;
  bool last_write_failed_here_ = false;
  int locks_asked_ = 0;
  std::map<std::string, int> writes_;
  std::vector<std::string> calls_;
};

// True when every read and replace in calls comes after a "lock" and before
// the "unlock" that follows it.
bool AllUnderLock(const std::vector<std::string>& calls);

}  // namespace besedka::test_support
