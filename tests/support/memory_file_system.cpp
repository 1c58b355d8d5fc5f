#include "memory_file_system.h"

#include "file_key.h"

namespace besedka::testing {
namespace {

class MemoryLock : public BaseLock {
 public:
  explicit MemoryLock(int* held) : held_(held) { ++*held_; }
  ~MemoryLock() override { --*held_; }

 private:
  int* held_;
};

}  // namespace

std::string MemoryFileSystem::Key(std::string_view name) {
  return FileKey(name);
}

ReadStatus MemoryFileSystem::ReadFile(std::string_view name, std::string* content) {
  ++reads_;
  auto it = files_.find(Key(name));
  if (it == files_.end() || !it->second.exists) return ReadStatus::kCannotOpen;
  *content = it->second.content;
  return ReadStatus::kOk;
}

WriteStatus MemoryFileSystem::ReplaceFile(std::string_view name,
                                          std::string_view content) {
  ++writes_;
  File& file = files_[Key(name)];
  if (file.read_only) return WriteStatus::kCannotCreate;
  file.content.assign(content);
  file.exists = true;
  return WriteStatus::kOk;
}

std::unique_ptr<BaseLock> MemoryFileSystem::LockBase() {
  return std::make_unique<MemoryLock>(&locks_held_);
}

void MemoryFileSystem::Put(std::string_view name, std::string_view content) {
  File& file = files_[Key(name)];
  file.content.assign(content);
  file.exists = true;
}

void MemoryFileSystem::Remove(std::string_view name) {
  auto it = files_.find(Key(name));
  if (it != files_.end()) {
    it->second.exists = false;
    it->second.content.clear();
  }
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view name) const {
  auto it = files_.find(Key(name));
  if (it == files_.end() || !it->second.exists) return std::nullopt;
  return it->second.content;
}

void MemoryFileSystem::SetReadOnly(std::string_view name, bool read_only) {
  files_[Key(name)].read_only = read_only;
}

}  // namespace besedka::testing
