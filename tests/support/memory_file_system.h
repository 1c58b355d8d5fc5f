// A whole file system in memory, for tests: names are matched ignoring letter
// case and the separator, as on disk, and files are handed out in small
// pieces, so that every reader meets piece boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_system.h"

namespace besedka::test_support {

class MemoryFileSystem : public FileSystem {
 public:
  // The size of the pieces reads hand out unless set otherwise: small and
  // odd, so that pieces end inside Rich Text control words, escapes, CR LF
  // pairs and lines.
  static constexpr std::size_t kDefaultPieceSize = 7;

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override;
  // The writer's pieces are collected aside; the file changes only when the
  // writer has finished without refusal, as a durable replace does.
  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override;
  std::unique_ptr<BaseLock> LockBase() override;
  // Every write and Put gives the file a new identity and a later time, as a
  // replacement on disk does; stamps are settled unless SetUnsettled.
  FileStamp StampOf(std::string_view name) override;
  bool RemoveFile(std::string_view name) override;

  // Puts a file in place, as another program would.
  void Put(std::string_view name, std::string_view content);
  void Remove(std::string_view name);
  // The file's content, or nothing when there is no such file.
  std::optional<std::string> Contents(std::string_view name) const;
  // Makes an existing or future file refuse writes, as a read-only file does.
  void SetReadOnly(std::string_view name, bool read_only = true);
  // Changes the content in place keeping the stamp (size, time, identity):
  // another program that writes the same number of bytes within one tick of
  // the clock. The content must keep its size.
  void PutKeepingStamp(std::string_view name, std::string_view content);
  // Whether stamps from now on are unsettled (taken within the time
  // resolution of the file's last change).
  void SetUnsettled(bool unsettled = true) { unsettled_ = unsettled; }
  // The size of the pieces that reads hand out from now on (at least 1).
  void SetPieceSize(std::size_t size) { piece_size_ = size == 0 ? 1 : size; }

  int reads() const { return reads_; }
  int writes() const { return writes_; }
  int locks_held() const { return locks_held_; }

 private:
  struct File {
    std::string content;
    bool exists = false;
    bool read_only = false;
    std::uint64_t identity = 0;  // 0 while it has never existed
  };
  // Gives the file the next identity, as a new file in its place.
  void Renew(File& file) { file.identity = ++last_identity_; }
  std::uint64_t last_identity_ = 0;
  bool unsettled_ = false;
  std::map<std::string, File> files_;
  std::size_t piece_size_ = kDefaultPieceSize;
  int reads_ = 0;
  int writes_ = 0;
  int locks_held_ = 0;
};

}  // namespace besedka::test_support
