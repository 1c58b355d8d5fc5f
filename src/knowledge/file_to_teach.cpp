// Opening a file to teach from by its UTF-8 path.
#include "knowledge/file_to_teach.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace besedka {

FileToTeach OpenFileToTeach(const std::string& path) {
  // A plain string would be taken in the ANSI code page on Windows.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  FileToTeach opened;
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    opened.status = FileToTeach::Status::kFolder;
    return opened;
  }
  auto content = std::make_unique<std::ifstream>(file, std::ios::binary);
  if (!*content) return opened;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  opened.status = FileToTeach::Status::kOpened;
  opened.content = std::move(content);
  opened.size = error ? 0 : size;
  return opened;
}

}  // namespace besedka
