// What every file system gives without doing it itself: pieces cut from a
// whole read, and a replacement from content collected whole.
#include "base/file_system.h"

#include <algorithm>

namespace besedka {
namespace {

class StringSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    content.append(bytes);
    return true;
  }
  std::string content;
};

}  // namespace

ReadStatus FileSystem::ReadFileInPieces(std::string_view name, ByteSink& sink) {
  std::string content;
  const ReadStatus status = ReadFile(name, &content);
  if (status != ReadStatus::kOk) return status;
  for (std::string_view rest = content; !rest.empty();) {
    const std::string_view piece = rest.substr(0, std::min(rest.size(), kReadPieceSize));
    if (!sink.Write(piece)) return ReadStatus::kReadFailed;
    rest.remove_prefix(piece.size());
  }
  return ReadStatus::kOk;
}

WriteStatus FileSystem::ReplaceFileFrom(std::string_view name, const ContentWriter& write) {
  StringSink collected;
  if (!write(collected)) return WriteStatus::kWriteFailed;
  return ReplaceFile(name, collected.content);
}

}  // namespace besedka
