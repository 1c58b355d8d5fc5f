// Test helper: a small phrase base as another program writes it (plain text,
// CR LF, Windows-1251), put into the in-memory file system or written into a
// folder on disk. Each test states the lines its expectations rely on.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp1251_literals.h"
#include "memory_file_system.h"

namespace besedka::test_support {

class SmallBase {
 public:
  // The files of Base by their names in it ("Words.Dat"), each with its
  // lines in UTF-8; "Log.Tovrel" may be left empty.
  using Files = std::map<std::string, std::vector<std::string>>;

  explicit SmallBase(Files files) : files_(std::move(files)) {}

  // The content of a file of Base, as written.
  std::string Bytes(const std::string& name) const {
    std::vector<std::string> lines;
    for (const std::string& line : files_.at(name)) lines.push_back(Utf8ToCp1251(line));
    return CrLfLines(lines);
  }

  // Every file, as "Base\Words.Dat" and so on.
  void PutInto(MemoryFileSystem& memory) const {
    for (const auto& [name, lines] : files_) memory.Put("Base\\" + name, Bytes(name));
  }

  // Every file into the folder Base under dir, made when it is not there.
  void WriteInto(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir / "Base");
    for (const auto& [name, lines] : files_) {
      std::ofstream(dir / "Base" / name, std::ios::binary) << Bytes(name);
    }
  }

  const Files& files() const { return files_; }

  // The same base with one file's lines in place of its own.
  SmallBase With(const std::string& name, std::vector<std::string> lines) const {
    Files files = files_;
    files[name] = std::move(lines);
    return SmallBase(std::move(files));
  }

 private:
  Files files_;
};

// The base of the windows' tests, in which every reply is known in advance:
// no key stands in the knowledge file, so statements are answered with
// "Ответ." and questions with "Вопрос?"; a silence with "Пауза.", a repeat
// with "Повтор.", a long phrase with "Длинно.", abuse with "Грубо."; the log
// is empty.
inline const SmallBase& KnownAnswersBase() {
  static const SmallBase base({
      {"Words.Dat", {"СЛОВА"}},
      {"W1.Dat", {"Вопрос?"}},
      {"W2.Dat", {"Ответ."}},
      {"Pause.Dat", {"Пауза."}},
      {"Povtor.Dat", {"Повтор."}},
      {"BigString.Dat", {"Длинно."}},
      {"X.Dat", {"Грубо."}},
      {"Log.Tovrel", {}},
  });
  return base;
}

inline void PutKnownAnswersBase(MemoryFileSystem& files) { KnownAnswersBase().PutInto(files); }

}  // namespace besedka::test_support
