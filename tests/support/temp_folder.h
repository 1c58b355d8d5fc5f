// Test helper: a fresh folder on the real disk, removed with everything in it
// when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace besedka::test_support {

// The path of a UTF-8 name, on every system: a plain string would be taken
// in the ANSI code page on Windows.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path's name as UTF-8.
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

class TempFolder {
 public:
  // A new folder in parent, the system's temporary folder unless given.
  explicit TempFolder(const std::filesystem::path& parent =
                          std::filesystem::temp_directory_path(),
                      std::string_view prefix = "besedka-test-") {
    std::string pattern = Utf8Of(parent / Utf8Path(std::string(prefix) + "XXXXXX"));
#ifdef _WIN32
    // A random name that no other folder has: create_directory fails for a
    // name taken.
    std::random_device random;
    for (int attempt = 0; path_.empty() && attempt < 100; ++attempt) {
      std::string name = pattern;
      for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        name[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
      }
      std::error_code error;
      if (std::filesystem::create_directory(Utf8Path(name), error)) path_ = Utf8Path(name);
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
#endif
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code error;
    // Tests take permissions away; give them back so that all can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
  }

  const std::filesystem::path& path() const { return path_; }
  // The path of a file named relative to the folder, UTF-8, "/" between
  // folders.
  std::filesystem::path operator/(std::string_view relative) const {
    return path_ / Utf8Path(relative);
  }

  // Writes a file, making its folders as needed.
  void Write(std::string_view relative, std::string_view content) const {
    std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + Utf8Of(file));
  }

  void MakeFolder(std::string_view relative) const {
    std::filesystem::create_directories(*this / relative);
  }

  // The bytes of a file, or "<missing>" when it cannot be read.
  std::string Read(std::string_view relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in a folder of the temporary folder ("" for itself).
  std::set<std::string> List(std::string_view relative = "") const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*this / relative, error)) {
      names.insert(Utf8Of(entry.path().filename()));
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace besedka::test_support
