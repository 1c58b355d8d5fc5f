// The conveniences every file system gives on top of its three calls: a
// whole read, and a replacement with content held whole.
#include "base/file_system.h"

#include <utility>

namespace besedka {

ReadStatus FileSystem::ReadFile(std::string_view name, std::string* content) {
  ByteCollector collected;
  const ReadStatus status = ReadFileInPieces(name, collected);
  if (status == ReadStatus::kOk) *content = std::move(collected.content);
  return status;
}

FileStamp FileSystem::StampOf(std::string_view) { return {}; }

namespace {

// Hands on the bytes from a given offset of what is written to it.
class SkippingSink : public ByteSink {
 public:
  SkippingSink(std::uint64_t skip, ByteSink& target) : skip_(skip), target_(target) {}
  bool Write(std::string_view bytes) override {
    if (skip_ >= bytes.size()) {
      skip_ -= bytes.size();
      return true;
    }
    bytes.remove_prefix(static_cast<std::size_t>(skip_));
    skip_ = 0;
    return target_.Write(bytes);
  }

 private:
  std::uint64_t skip_;
  ByteSink& target_;
};

}  // namespace

WriteStatus FileSystem::AppendToFile(std::string_view name, std::string_view bytes) {
  std::string content;
  const ReadStatus read = ReadFile(name, &content);
  if (read == ReadStatus::kReadFailed) return WriteStatus::kWriteFailed;
  content.append(bytes);
  return ReplaceFile(name, content);
}

ReadStatus FileSystem::ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink) {
  SkippingSink skipping(offset, sink);
  return ReadFileInPieces(name, skipping);
}

bool FileSystem::RemoveFile(std::string_view) { return false; }

WriteStatus FileSystem::ReplaceFile(std::string_view name, std::string_view content) {
  return ReplaceFileFrom(name, [content](ByteSink& sink) { return sink.Write(content); });
}

}  // namespace besedka
