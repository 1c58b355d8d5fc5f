// A whole file system in memory, for tests: names are matched ignoring letter
// case and the separator, as on disk.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_system.h"

namespace besedka::testing {

class MemoryFileSystem : public FileSystem {
 public:
  ReadStatus ReadFile(std::string_view name, std::string* content) override;
  WriteStatus ReplaceFile(std::string_view name,
                          std::string_view content) override;
  std::unique_ptr<BaseLock> LockBase() override;

  // Puts a file in place, as another program would.
  void Put(std::string_view name, std::string_view content);
  void Remove(std::string_view name);
  // The file's content, or nothing when there is no such file.
  std::optional<std::string> Contents(std::string_view name) const;
  // Makes an existing or future file refuse writes, as a read-only file does.
  void SetReadOnly(std::string_view name, bool read_only = true);

  int reads() const { return reads_; }
  int writes() const { return writes_; }
  int locks_held() const { return locks_held_; }

 private:
  static std::string Key(std::string_view name);

  struct File {
    std::string content;
    bool exists = false;
    bool read_only = false;
  };
  std::map<std::string, File> files_;
  int reads_ = 0;
  int writes_ = 0;
  int locks_held_ = 0;
};

}  // namespace besedka::testing
