// Test helper for the durability tests: a small phrase base on disk, the
// phrases the children say, the turns they report, and the checks that the
// files are whole and hold every completed turn.
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/journal_format.h"
#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "rich_text/rich_text.h"
#include "engine/normalize.h"
#include "small_base.h"
#include "temp_folder.h"
#include "rich_text_of.h"

namespace besedka::durability {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A fresh folder under parent, removed with everything in it at the end.
class ScratchFolder : public test_support::TempFolder {
 public:
  explicit ScratchFolder(const fs::path& parent)
      : TempFolder(parent, "besedka-durability-") {}
};

// A folder in memory where the machine has one (/dev/shm), for runs of many
// turns: on a disk every turn waits for three syncs. Otherwise (and always
// on Windows) the temporary folder.
inline fs::path MemoryBackedFolder() {
#ifndef _WIN32
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
#endif
  return fs::temp_directory_path();
}

// The files that turns rewrite, by the names the program uses.
inline constexpr std::string_view kWords = "Base\\Words.Dat";
inline constexpr std::string_view kQuestions = "Base\\W1.Dat";
inline constexpr std::string_view kStatements = "Base\\W2.Dat";

// The small base every durability test starts from. The keys end in "." or
// "?", which the phrases below never hold inside, so no key answers them.
inline const test_support::SmallBase& DurabilityBase() {
  static const test_support::SmallBase base({
      {"Words.Dat",
       {"Фразы, выученные программой", "ПРИВЕТ.^Здравствуй.;Привет.;", "КАК ДЕЛА?^Хорошо.;",
        "ТЫ КТО?^Я программа.;"}},
      {"W1.Dat", {"Как дела?", "А ты как думаешь?"}},
      {"W2.Dat", {"Понятно.", "Интересно.", "Ну и ну."}},
      {"Pause.Dat", {"Ну что молчишь?"}},
      {"Povtor.Dat", {"Ты повторяешься."}},
      {"BigString.Dat", {"Как длинно."}},
      {"X.Dat", {"Не ругайся."}},
      {"Log.Tovrel", {}},
  });
  return base;
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A typed line (UTF-8) that no other test phrase contains and no key
// answers: no end punctuation, so that a learned key such as
// "ПРОБА 0001 0002." is never found inside a later input; fixed-width
// numbers, so that no phrase holds another; every third a question, so that
// both lists receive phrases.
inline std::string TestPhrase(std::string_view word, int group, int number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, " %04d %04d", group, number);
  return std::string(word) + digits + (number % 3 == 0 ? "?" : "");
}

// The phrase as the program shows and files it (Windows-1251).
inline std::string ShownPhrase(std::string_view typed_utf8) {
  return RepairEnd(CapitalizeFirst(Utf8ToCp1251(typed_utf8)));
}

// A completed turn as a child printed it (Windows-1251 text).
struct Turn {
  std::string phrase;      // as shown
  std::string reply;       // empty when the child died before printing it
  std::string prev_reply;  // the reply the same process printed before
  bool first_of_process = false;
};

// The turns a besedka-term printed: its two start lines, then the phrase and
// the reply of each completed turn. Only complete lines count; a turn's
// phrase line is printed only once the turn has completed.
inline std::vector<Turn> ParseTurns(std::string_view out, std::string* problem) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = out.find('\n')) != std::string_view::npos;
       out.remove_prefix(end + 1)) {
    lines.push_back(Utf8ToCp1251(out.substr(0, end)));
  }
  std::vector<Turn> turns;
  if (lines.size() < 2 || lines[0] != Utf8ToCp1251("Загрузка окончена")) {
    *problem = "no start-up lines";
    return turns;
  }
  std::string prev;
  for (std::size_t i = 2; i < lines.size(); i += 2) {
    Turn turn;
    turn.phrase = lines[i];
    if (i + 1 < lines.size()) turn.reply = lines[i + 1];
    turn.prev_reply = prev;
    turn.first_of_process = i == 2;
    prev = turn.reply;
    turns.push_back(std::move(turn));
  }
  return turns;
}

// The three files that turns change, loaded as the program loads them.
struct BaseState {
  Lines words, questions, statements;
};

// Loads every data file as the program loads it (with the journal of
// learning turns, when one was left) and checks that each of the three files
// that turns rewrite is whole on disk: either the file as first written, or
// exactly a document our writer makes of the lines it holds (so neither
// torn, nor cut short, nor a mixture of two saves). The files that turns only
// read must be as first written, and a journal left behind may end cut short
// but holds no damage. Problems are appended to *problems.
inline BaseState LoadBase(const fs::path& dir, std::vector<std::string>* problems) {
  auto disk = MakeDiskFileSystem(dir);
  JournaledFileSystem files(*disk);
  BaseState state;
  if (fs::exists(dir / "Base" / ".besedka.journal")) {
    const std::string journal = ReadBytes(dir / "Base" / ".besedka.journal");
    if (DecodeJournal(journal, 0).end == JournalEnd::kBad) {
      problems->push_back("the journal is damaged (" + std::to_string(journal.size()) + " bytes)");
    }
  }
  for (const auto& [file, file_lines] : DurabilityBase().files()) {
    const std::string name = "Base\\" + file;
    const std::string relative = "Base/" + file;
    const std::string original = DurabilityBase().Bytes(file);
    LineStore store(&files);
    LineStore on_disk(disk.get());
    try {
      store.LoadFromFile(name);
      on_disk.LoadFromFile(name);
    } catch (const StoreError& error) {
      problems->push_back(name + " does not load: " + error.what());
      continue;
    }
    const std::string bytes = ReadBytes(dir / relative);
    const bool rewritten = name == kWords || name == kQuestions || name == kStatements;
    if (bytes == original) {
      // untouched
    } else if (!rewritten) {
      problems->push_back(name + " changed, though turns only read it");
    } else if (!IsRichText(bytes) || test_support::RichTextOf(on_disk.Lines()) != bytes) {
      problems->push_back(name + " is not a whole document (" +
                          std::to_string(bytes.size()) + " bytes)");
    }
    if (name == kWords) state.words = store.Lines();
    if (name == kQuestions) state.questions = store.Lines();
    if (name == kStatements) state.statements = store.Lines();
  }
  return state;
}

// The key of a knowledge line: what stands before its first "^" at position
// 2 or later; false when it has none.
inline bool KeyOf(std::string_view line, std::string* key) {
  const std::size_t caret = line.find('^', 1);
  if (caret == std::string_view::npos) return false;
  key->assign(line.substr(0, caret));
  return true;
}

// Nothing that an earlier state held is gone: the lists only grow at their
// ends, line 0 of the knowledge file stays, and every key line of before is
// still there, with its replies, perhaps with more after them.
inline void CheckNothingLost(const BaseState& before, const BaseState& after,
                             std::vector<std::string>* problems) {
  const auto keeps_prefix = [&](const Lines& old_lines, const Lines& new_lines,
                                std::string_view name) {
    if (new_lines.size() < old_lines.size() ||
        !std::equal(old_lines.begin(), old_lines.end(), new_lines.begin())) {
      problems->push_back(std::string(name) + " lost or changed lines it held");
    }
  };
  keeps_prefix(before.questions, after.questions, kQuestions);
  keeps_prefix(before.statements, after.statements, kStatements);
  if (after.words.empty() || before.words.empty() || after.words[0] != before.words[0]) {
    problems->push_back("line 0 of Base\\Words.Dat changed");
    return;
  }
  std::unordered_map<std::string, const std::string*> now;
  std::string key;
  for (std::size_t i = 1; i < after.words.size(); ++i) {
    if (KeyOf(after.words[i], &key)) now.emplace(key, &after.words[i]);
  }
  for (std::size_t i = 1; i < before.words.size(); ++i) {
    if (!KeyOf(before.words[i], &key)) continue;
    const auto it = now.find(key);
    if (it == now.end()) {
      problems->push_back("key lost: " + Cp1251ToUtf8(key));
    } else if (!it->second->starts_with(before.words[i])) {
      problems->push_back("replies lost under " + Cp1251ToUtf8(key));
    }
  }
}

// Every completed turn stands in the files as the rules say. The first turn
// of a process has no previous reply: its phrase, which no list holds yet,
// is neither filed nor learned. Every later one is filed once, into
// "Base\W1.Dat" when the previous reply held a "?" and into "Base\W2.Dat"
// otherwise, stands as a key, and is recorded as a reply under the key
// equal to the previous reply when there is such a key. (A key is added only
// by the turn that said its phrase, which comes before any turn that could
// draw the phrase as its reply, so a key there now was there then.)
inline void CheckTurns(const BaseState& base, const std::vector<Turn>& turns,
                       std::vector<std::string>* problems) {
  std::unordered_map<std::string, int> in_questions, in_statements;
  for (const std::string& line : base.questions) ++in_questions[line];
  for (const std::string& line : base.statements) ++in_statements[line];
  std::unordered_map<std::string, std::unordered_set<std::string>> replies;
  std::string key;
  for (std::size_t i = 1; i < base.words.size(); ++i) {
    const std::string& line = base.words[i];
    if (!KeyOf(line, &key)) continue;
    if (replies.count(key) != 0) {
      problems->push_back("key stands twice: " + Cp1251ToUtf8(key));
      continue;
    }
    std::unordered_set<std::string>& under = replies[key];
    std::string_view rest = std::string_view(line).substr(key.size() + 1);
    for (std::size_t end; (end = rest.find(';')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      under.emplace(rest.substr(0, end));
    }
  }
  const auto count = [](const std::unordered_map<std::string, int>& list,
                        const std::string& line) {
    const auto it = list.find(line);
    return it == list.end() ? 0 : it->second;
  };
  for (const Turn& turn : turns) {
    const std::string shown = Cp1251ToUtf8(turn.phrase);
    const int questions = count(in_questions, turn.phrase);
    const int statements = count(in_statements, turn.phrase);
    const bool learned = replies.count(CyrUpper(turn.phrase)) != 0;
    if (turn.first_of_process) {
      if (questions + statements != 0 || learned) {
        problems->push_back("first turn filed or learned: " + shown);
      }
      continue;
    }
    const bool to_questions = turn.prev_reply.find('?') != std::string::npos;
    if ((to_questions ? questions : statements) != 1 ||
        (to_questions ? statements : questions) != 0) {
      problems->push_back("not filed once into " +
                          std::string(to_questions ? kQuestions : kStatements) + ": " +
                          shown);
    }
    if (!learned) problems->push_back("no key line: " + shown);
    const auto previous = replies.find(CyrUpper(turn.prev_reply));
    if (previous != replies.end() && previous->second.count(turn.phrase) == 0) {
      problems->push_back("not recorded under " + Cp1251ToUtf8(previous->first) + ": " +
                          shown);
    }
  }
}

// Whether the phrase (as shown) stands anywhere in the files: in a list or
// as a key. Tells a turn cut short after one of its saves.
inline bool Anywhere(const BaseState& base, const std::string& phrase) {
  const auto has = [&](const Lines& lines) {
    return std::find(lines.begin(), lines.end(), phrase) != lines.end();
  };
  const std::string key_line = CyrUpper(phrase) + "^";
  for (const std::string& line : base.words) {
    if (line.starts_with(key_line)) return true;
  }
  return has(base.questions) || has(base.statements);
}

// The temporary files of replaces in the folder Base.
inline std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "Base")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

}  // namespace besedka::durability
