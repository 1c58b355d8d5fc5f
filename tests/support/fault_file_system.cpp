// Test helper: the fault-injecting file system.
#include "fault_file_system.h"

#include "file_key.h"

namespace besedka::test_support {
namespace {

const char* Describe(ReadStatus status) {
  switch (status) {
    case ReadStatus::kOk: return "ok";
    case ReadStatus::kCannotOpen: return "cannot open";
    case ReadStatus::kReadFailed: return "read failed";
  }
  return "?";
}

const char* Describe(WriteStatus status) {
  switch (status) {
    case WriteStatus::kOk: return "ok";
    case WriteStatus::kCannotCreate: return "cannot create";
    case WriteStatus::kWriteFailed: return "write failed";
  }
  return "?";
}

template <typename Status>
std::string Entry(std::string_view what, std::string_view name, Status status) {
  std::string entry = std::string(what) + " " + std::string(name);
  if (status != Status::kOk) entry += std::string(": ") + Describe(status);
  return entry;
}

// Notes its release in the journal.
class JournalledLock : public BaseLock {
 public:
  JournalledLock(std::unique_ptr<BaseLock> lock, std::vector<std::string>& calls)
      : lock_(std::move(lock)), calls_(calls) {}
  ~JournalledLock() override {
    lock_.reset();
    calls_.push_back("unlock");
  }

 private:
  std::unique_ptr<BaseLock> lock_;
  std::vector<std::string>& calls_;
};

}  // namespace

template <typename Status>
bool FaultFileSystem::Strikes(Faults<Status>& faults, std::string_view name, Status* status) {
  auto it = faults.find(FileKey(name));
  if (it == faults.end()) return false;
  Fault<Status>& fault = it->second;
  if (fault.passes_left > 0) {
    --fault.passes_left;
    return false;
  }
  *status = fault.status;
  if (fault.once) faults.erase(it);
  return true;
}

ReadStatus FaultFileSystem::ReadFileInPieces(std::string_view name, ByteSink& sink) {
  ReadStatus status = ReadStatus::kOk;
  if (!Strikes(read_faults_, name, &status)) {
    status = FileSystemWrapper::ReadFileInPieces(name, sink);
  }
  calls_.push_back(Entry("read", name, status));
  return status;
}

FileStamp FaultFileSystem::StampOf(std::string_view name) {
  return tell_stamps_ ? FileSystemWrapper::StampOf(name) : FileStamp{};
}

WriteStatus FaultFileSystem::ReplaceFileFrom(std::string_view name, const ContentWriter& write) {
  WriteStatus status = WriteStatus::kOk;
  bool fails = Strikes(write_faults_, name, &status);
  if (!fails && fail_all_writes_ && all_writes_fault_.passes_left-- <= 0) {
    status = all_writes_fault_.status;
    fails = true;
  }
  last_write_failed_here_ = fails;
  if (!fails) {
    status = FileSystemWrapper::ReplaceFileFrom(name, write);
    ++writes_[FileKey(name)];
  }
  calls_.push_back(Entry("replace", name, status));
  return status;
}

std::string FaultFileSystem::WriteFailureReason() const {
  return last_write_failed_here_ ? write_failure_reason_ : FileSystemWrapper::WriteFailureReason();
}

std::unique_ptr<BaseLock> FaultFileSystem::LockBase() {
  ++locks_asked_;
  std::unique_ptr<BaseLock> lock = refuse_lock_ ? nullptr : FileSystemWrapper::LockBase();
  if (!lock) {
    calls_.push_back("lock: refused");
    return nullptr;
  }
  calls_.push_back("lock");
  return std::make_unique<JournalledLock>(std::move(lock), calls_);
}

void FaultFileSystem::FailRead(std::string_view name, ReadStatus status, int after) {
  read_faults_[FileKey(name)] = {status, after, false};
}

void FaultFileSystem::FailNthRead(std::string_view name, int nth, ReadStatus status) {
  read_faults_[FileKey(name)] = {status, nth - 1, true};
}

void FaultFileSystem::FailWrite(std::string_view name, WriteStatus status, int after) {
  write_faults_[FileKey(name)] = {status, after, false};
}

void FaultFileSystem::FailNthWrite(std::string_view name, int nth, WriteStatus status) {
  write_faults_[FileKey(name)] = {status, nth - 1, true};
}

void FaultFileSystem::FailWriteAfter(int n, WriteStatus status) {
  fail_all_writes_ = true;
  all_writes_fault_ = {status, n, false};
}

void FaultFileSystem::ClearFaults() {
  read_faults_.clear();
  write_faults_.clear();
  fail_all_writes_ = false;
  refuse_lock_ = false;
}

int FaultFileSystem::writes_of(std::string_view name) const {
  auto it = writes_.find(FileKey(name));
  return it == writes_.end() ? 0 : it->second;
}

bool AllUnderLock(const std::vector<std::string>& calls) {
  bool locked = false;
  for (const std::string& call : calls) {
    if (call == "lock") {
      locked = true;
    } else if (call == "unlock") {
      locked = false;
    } else if ((call.starts_with("read ") || call.starts_with("replace ")) && !locked) {
      return false;
    }
  }
  return true;
}

}  // namespace besedka::test_support
