// Test helper: the in-memory file system.
#include "memory_file_system.h"

#include <algorithm>

#include "file_key.h"

namespace besedka::test_support {
namespace {

class MemoryLock : public BaseLock {
 public:
  explicit MemoryLock(int* held) : held_(held) { ++*held_; }
  ~MemoryLock() override { --*held_; }

 private:
  int* held_;
};

}  // namespace

ReadStatus MemoryFileSystem::ReadFileInPieces(std::string_view name, ByteSink& sink) {
  ++reads_;
  auto it = files_.find(FileKey(name));
  if (it == files_.end() || !it->second.exists) return ReadStatus::kCannotOpen;
  // A copy: a sink may change the file system while it reads.
  const std::string content = it->second.content;
  for (std::size_t at = 0; at < content.size(); at += piece_size_) {
    const std::size_t size = std::min(piece_size_, content.size() - at);
    if (!sink.Write(std::string_view(content).substr(at, size))) return ReadStatus::kReadFailed;
  }
  return ReadStatus::kOk;
}

WriteStatus MemoryFileSystem::ReplaceFileFrom(std::string_view name, const ContentWriter& write) {
  ++writes_;
  if (files_[FileKey(name)].read_only) return WriteStatus::kCannotCreate;
  ByteCollector collected;
  if (!write(collected)) return WriteStatus::kWriteFailed;
  File& file = files_[FileKey(name)];
  file.content = std::move(collected.content);
  file.exists = true;
  Renew(file);
  return WriteStatus::kOk;
}

std::unique_ptr<BaseLock> MemoryFileSystem::LockBase() {
  return std::make_unique<MemoryLock>(&locks_held_);
}

void MemoryFileSystem::Put(std::string_view name, std::string_view content) {
  File& file = files_[FileKey(name)];
  file.content.assign(content);
  file.exists = true;
  Renew(file);
}

void MemoryFileSystem::PutKeepingStamp(std::string_view name, std::string_view content) {
  File& file = files_.at(FileKey(name));
  file.content.assign(content);
}

FileStamp MemoryFileSystem::StampOf(std::string_view name) {
  auto it = files_.find(FileKey(name));
  if (it == files_.end() || !it->second.exists) return {};
  FileStamp stamp;
  stamp.known = true;
  stamp.size = it->second.content.size();
  // A time that moves on with every write, as the identity does.
  stamp.modified = static_cast<std::int64_t>(it->second.identity);
  stamp.identity = it->second.identity;
  stamp.settled = !unsettled_;
  stamp.read_only = it->second.read_only;
  return stamp;
}

bool MemoryFileSystem::RemoveFile(std::string_view name) {
  Remove(name);
  return true;
}

void MemoryFileSystem::Remove(std::string_view name) {
  auto it = files_.find(FileKey(name));
  if (it != files_.end()) {
    it->second.exists = false;
    it->second.content.clear();
  }
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view name) const {
  auto it = files_.find(FileKey(name));
  if (it == files_.end() || !it->second.exists) return std::nullopt;
  return it->second.content;
}

void MemoryFileSystem::SetReadOnly(std::string_view name, bool read_only) {
  files_[FileKey(name)].read_only = read_only;
}

}  // namespace besedka::test_support
