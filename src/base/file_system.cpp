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

WriteStatus FileSystem::ReplaceFile(std::string_view name, std::string_view content) {
  return ReplaceFileFrom(name, [content](ByteSink& sink) { return sink.Write(content); });
}

}  // namespace besedka
