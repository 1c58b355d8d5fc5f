// Opening a file that a person named to teach from: a path as they chose or
// typed it, on any system, a Cyrillic one too.
#pragma once

#include <cstdint>
#include <memory>
#include <istream>
#include <string>

namespace besedka {

struct FileToTeach {
  enum class Status {
    kOpened,
    kFolder,      // the path names a folder
    kCannotOpen,  // missing, or not readable
  };
  Status status = Status::kCannotOpen;
  std::unique_ptr<std::istream> content;  // when kOpened, read from its start
  std::uint64_t size = 0;                 // in bytes; 0 when not known
};

// Opens the file at path (UTF-8) for reading, as bytes.
FileToTeach OpenFileToTeach(const std::string& path);

}  // namespace besedka
