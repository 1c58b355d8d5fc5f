// Test helper: a file system that forwards to another and makes chosen reads,
// replaces and locks fail, to act out a missing file, a full disk or a
// read-only base.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace besedka::testing {

// Faults are matched by file name ignoring letter case and the separator,
// as the real file system matches names. A read or replace that is made to
// fail never reaches the inner file system, so the inner file stays exactly
// as it was (as it does on disk, where a replace is all or nothing).
//
//   MemoryFileSystem memory;
//   FaultFileSystem files(memory);
//   files.FailWrite("Base\\Words.Dat", WriteStatus::kWriteFailed, 1);
//   // the first save of the knowledge file succeeds, every later one fails
class FaultFileSystem : public FileSystem {
 public:
  explicit FaultFileSystem(FileSystem& inner) : inner_(inner) {}

  ReadStatus ReadFile(std::string_view name, std::string* content) override;
  WriteStatus ReplaceFile(std::string_view name,
                          std::string_view content) override;
  std::unique_ptr<BaseLock> LockBase() override;

  // Reads of name fail with status, after the next `after` reads of it have
  // gone through.
  void FailRead(std::string_view name, ReadStatus status = ReadStatus::kCannotOpen,
                int after = 0);
  // Replaces of name fail with status, after the next `after` replaces of it
  // have gone through.
  void FailWrite(std::string_view name,
                 WriteStatus status = WriteStatus::kCannotCreate, int after = 0);
  // Replaces of any file fail with status, after the next n replaces have
  // gone through: a disk that fills up part way through a turn.
  void FailWriteAfter(int n, WriteStatus status = WriteStatus::kWriteFailed);
  // LockBase gives nullptr, as for a read-only folder.
  void RefuseLock(bool refuse = true) { refuse_lock_ = refuse; }
  // Removes every fault; the journal stays.
  void ClearFaults();

  // Every call in order, with the name as the caller passed it and the
  // outcome: "read Base\X.Dat", "read Base\X.Dat: cannot open",
  // "replace Base\W1.Dat", "replace Base\W1.Dat: write failed", "lock",
  // "lock: refused".
  const std::vector<std::string>& calls() const { return calls_; }
  // The number of replaces of name that reached the inner file system.
  int writes_of(std::string_view name) const;

 private:
  template <typename Status>
  struct Fault {
    Status status;
    int passes_left;
  };

  static std::string Key(std::string_view name);

  FileSystem& inner_;
  std::map<std::string, Fault<ReadStatus>> read_faults_;
  std::map<std::string, Fault<WriteStatus>> write_faults_;
  bool fail_all_writes_ = false;
  Fault<WriteStatus> all_writes_fault_{WriteStatus::kOk, 0};
  bool refuse_lock_ = false;
  std::map<std::string, int> writes_;
  std::vector<std::string> calls_;
};

}  // namespace besedka::testing
