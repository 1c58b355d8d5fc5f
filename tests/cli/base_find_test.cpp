// Tests of besedka-base find: which lines it finds, how it names them, and
// its grep-like exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rich_text/rich_text.h"
#include "base_tool_runner.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "memory_file_system.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using test_support::MemoryFileSystem;
using test_support::operator""_w;
using test_support::W;

using Result = test_support::ToolResult;

Result Find(FileSystem& files, std::vector<std::string> words) {
  words.insert(words.begin(), "find");
  return test_support::RunTool(files, words);
}

// How the tool shows a file of Base that it found without being told.
std::string InBase(const std::string& file) {
  return "Base" + std::string(1, std::filesystem::path::preferred_separator) + file;
}

TEST(BaseFindTest, IgnoresTheCaseOfEveryLetterButKeepsLettersApart) {
  struct Case {
    const char* text;
    const char* line;
    bool found;
  };
  const Case cases[] = {
      {"глупость", "КАК ДЕЛА?^Глупость какая.;", true},
      {"ГЛУПОСТЬ КАКАЯ", "как дела?^глупость какая.;", true},
      {"ёлка", "ЁЛКА^", true},
      {"ЁЛК", "Под ёлкой.", true},
      {"ёлка", "ЕЛКА^", false},  // е and ё are two letters
      {"hello", "Say HeLLo.", true},
      {"WORLD", "world", true},
      {"їжак", "ЇЖАК І ҐАНОК", true},
      {"і ґанок", "ЇЖАК І ҐАНОК", true},
      {"a", "А", false},  // a Latin a is not the Cyrillic А
      {"?^", "КАК ДЕЛА?^Хорошо.;", true},
      {"", "any line", true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.Put("Base\\X.Dat", Utf8ToCp1251(c.line));
    const Result result = Find(memory, {c.text, "Base/X.Dat"});
    SCOPED_TRACE(std::string(c.text) + " in " + c.line);
    EXPECT_EQ(result.code, c.found ? 0 : 1);
    EXPECT_EQ(result.out, c.found ? std::string("Base/X.Dat:1:") + c.line + "\n" : "");
    EXPECT_EQ(result.err, "");
  }
}

TEST(BaseFindTest, NamesEachLineByFileAndLineCountedFromOne) {
  MemoryFileSystem memory;
  memory.Put("Base\\Words.Dat", test_support::RichTextOf(W({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость.;",
                                                  "ПРИВЕТ^Привет!;", "ГЛУПОСТЬ^"})));
  memory.Put("Base\\W2.Dat", "Ну и глупость.\nДа.\n"_w);
  const Result result = Find(memory, {"глупость", "Base/Words.Dat", "base\\w2.dat"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out,
            "Base/Words.Dat:2:КАК ДЕЛА?^Хорошо.;Глупость.;\n"
            "Base/Words.Dat:4:ГЛУПОСТЬ^\n"
            "base\\w2.dat:1:Ну и глупость.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(memory.writes(), 0);
}

TEST(BaseFindTest, AFileThatCannotBeReadIsNamedAndTheOthersAreStillSearched) {
  MemoryFileSystem memory;
  memory.Put("Base\\W1.Dat", "Что?\n"_w);
  const Result result = Find(memory, {"что", "Base/Nope.Dat", "Base/W1.Dat"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.out, "Base/W1.Dat:1:Что?\n");
  EXPECT_EQ(result.err, "besedka-base: Cannot open file Base/Nope.Dat\n");
}

TEST(BaseFindTest, WithoutFilesSearchesThePhraseBaseFilesOfBase) {
  MemoryFileSystem memory;
  memory.Put("Base\\Words.Dat", test_support::RichTextOf(W({"", "ДУРАК^Сам такой.;"})));
  memory.Put("base\\x.dat", "Не надо так, дурак.\r\n"_w);
  memory.Put("Base\\Pause.Dat", "Ну?\r\n"_w);
  // The log holds the text too, but the program never answers from it.
  memory.Put("Base\\Log.Tovrel", "Дурак.\r\n"_w);
  const Result result = Find(memory, {"ДУРАК"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, InBase("Words.Dat") + ":2:ДУРАК^Сам такой.;\n" + InBase("X.Dat") +
                            ":1:Не надо так, дурак.\n");
  // The files the base lacks (W1.Dat, W2.Dat, ...) are passed over quietly.
  EXPECT_EQ(result.err, "");

  EXPECT_EQ(Find(memory, {"ничего такого"}).code, 1);

  // Named, the log is searched like any other file.
  EXPECT_EQ(Find(memory, {"ДУРАК", "Base/Log.Tovrel"}).out, "Base/Log.Tovrel:1:Дурак.\n");
}

TEST(BaseFindTest, TroubleExitsWithTwoAndATextNoLineCanHoldWithOne) {
  MemoryFileSystem empty;
  Result result = Find(empty, {"что-нибудь"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err,
            "besedka-base: no phrase base file in the folder Base of the current folder\n");

  MemoryFileSystem memory;
  memory.Put("Base\\Words.Dat", "Чай^\n"_w);
  result = Find(memory, {"日本"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "besedka-base: no phrase base line can hold the text: Windows-1251 has no form "
            "for 日 (U+65E5), 本 (U+672C)\n");

  // A file of the base that opens but will not read is not passed over.
  test_support::FaultFileSystem faulty(memory);
  faulty.FailRead("Base\\Words.Dat", ReadStatus::kReadFailed);
  result = Find(faulty, {"чай"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err, "besedka-base: Failed to Load Stream (" + InBase("Words.Dat") + ")\n");

  result = Find(memory, {});
  EXPECT_EQ(result.code, 2);
  EXPECT_TRUE(result.err.starts_with("besedka-base: 'find' needs the TEXT")) << result.err;
}

}  // namespace
}  // namespace besedka
