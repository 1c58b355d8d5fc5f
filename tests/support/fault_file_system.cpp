// Test helper: the fault-injecting file system.
#include "fault_file_system.h"

#include "file_key.h"

namespace besedka::testing {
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

// True when the fault strikes now; counts down the calls it lets through.
template <typename Fault>
bool Strikes(Fault& fault) {
  if (fault.passes_left > 0) {
    --fault.passes_left;
    return false;
  }
  return true;
}

}  // namespace

std::string FaultFileSystem::Key(std::string_view name) {
  return FileKey(name);
}

ReadStatus FaultFileSystem::ReadFile(std::string_view name, std::string* content) {
  const std::string call = "read " + std::string(name);
  auto fault = read_faults_.find(Key(name));
  if (fault != read_faults_.end() && Strikes(fault->second)) {
    calls_.push_back(call + ": " + Describe(fault->second.status));
    return fault->second.status;
  }
  ReadStatus status = inner_.ReadFile(name, content);
  calls_.push_back(status == ReadStatus::kOk ? call : call + ": " + Describe(status));
  return status;
}

WriteStatus FaultFileSystem::ReplaceFile(std::string_view name,
                                         std::string_view content) {
  const std::string call = "replace " + std::string(name);
  auto fault = write_faults_.find(Key(name));
  if (fault != write_faults_.end() && Strikes(fault->second)) {
    calls_.push_back(call + ": " + Describe(fault->second.status));
    return fault->second.status;
  }
  if (fail_all_writes_ && Strikes(all_writes_fault_)) {
    calls_.push_back(call + ": " + Describe(all_writes_fault_.status));
    return all_writes_fault_.status;
  }
  WriteStatus status = inner_.ReplaceFile(name, content);
  ++writes_[Key(name)];
  calls_.push_back(status == WriteStatus::kOk ? call : call + ": " + Describe(status));
  return status;
}

std::unique_ptr<BaseLock> FaultFileSystem::LockBase() {
  if (refuse_lock_) {
    calls_.push_back("lock: refused");
    return nullptr;
  }
  std::unique_ptr<BaseLock> lock = inner_.LockBase();
  calls_.push_back(lock ? "lock" : "lock: refused");
  return lock;
}

void FaultFileSystem::FailRead(std::string_view name, ReadStatus status, int after) {
  read_faults_[Key(name)] = {status, after};
}

void FaultFileSystem::FailWrite(std::string_view name, WriteStatus status, int after) {
  write_faults_[Key(name)] = {status, after};
}

void FaultFileSystem::FailWriteAfter(int n, WriteStatus status) {
  fail_all_writes_ = true;
  all_writes_fault_ = {status, n};
}

void FaultFileSystem::ClearFaults() {
  read_faults_.clear();
  write_faults_.clear();
  fail_all_writes_ = false;
  refuse_lock_ = false;
}

int FaultFileSystem::writes_of(std::string_view name) const {
  auto it = writes_.find(Key(name));
  return it == writes_.end() ? 0 : it->second;
}

}  // namespace besedka::testing
