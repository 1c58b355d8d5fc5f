// Tests of the line-store tool besedka-base: its commands, its messages and
// its exit codes.
#include "cli/base_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "rich_text/rich_text.h"
#include "base_tool_runner.h"
#include "child_process.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "memory_file_system.h"
#include "temp_folder.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using test_support::operator""_w;
using test_support::TempFolder;
using test_support::W;

using Result = test_support::ToolResult;
using test_support::RunTool;

class BaseToolTest : public ::testing::Test {
 protected:
  std::vector<std::string> LinesOf(std::string_view name) {
    LineStore store(&memory_);
    store.LoadFromFile(name);
    return store.Lines();
  }

  MemoryFileSystem memory_;
};

TEST_F(BaseToolTest, CatPrintsTheLinesAsTheProgramLoadsThem) {
  memory_.Put("Base\\Words.Dat", test_support::RichTextOf(W({"", "ПРИВЕТ.^Здравствуй.;", "  {x}\\ "})));
  Result result = RunTool(memory_, {"cat", "Base/words.dat"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "\nПРИВЕТ.^Здравствуй.;\n  {x}\\ \n");
  EXPECT_EQ(result.err, "");

  memory_.Put("Base\\X.Dat", "Фу.\rНе надо так.\r"_w);
  EXPECT_EQ(RunTool(memory_, {"cat", "Base\\X.Dat"}).out, "Фу.\nНе надо так.\n");
}

TEST_F(BaseToolTest, CountPrintsTheNumberOfLines) {
  struct Case {
    std::string content;
    const char* count;
  };
  const Case cases[] = {{"", "0\n"}, {"a\r\nb\r\nc", "3\n"}, {"a\r\nb\r\nc\r\n", "3\n"},
                        {"a\r\nb\r\nc\r\n\r\n", "4\n"}, {test_support::RichTextOf({"a", ""}), "2\n"}};
  for (const Case& c : cases) {
    memory_.Put("Base\\W1.Dat", c.content);
    Result result = RunTool(memory_, {"count", "Base\\W1.Dat"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, c.count) << ::testing::PrintToString(c.content);
  }
}

TEST_F(BaseToolTest, SaveWritesTheInputAsTheProgramSaves) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Привет\nКак дела?\n", W({"Привет", "Как дела?"})},
      {"Привет\r\nКак дела?", W({"Привет", "Как дела?"})},
      {"one\n\n", {"one", ""}},
      // A lone CR ends a line, as in plain text files: kept inside a line it
      // would read back as two.
      {"one\rtwo\r\n", {"one", "two"}},
      {"\xEF\xBB\xBFwith mark\n", {"with mark"}},
      // A blank is text.
      {" \n", {" "}},
  };
  for (const Case& c : cases) {
    Result result = RunTool(memory_, {"save", "Base\\W2.Dat"}, c.input);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(*memory_.Contents("Base\\W2.Dat"), test_support::RichTextOf(c.lines))
        << ::testing::PrintToString(c.input);
    EXPECT_EQ(LinesOf("Base\\W2.Dat"), c.lines);
  }
}

// A "cat" into the copy that failed leaves it empty; saving that back would
// silently lose everything the file held.
TEST_F(BaseToolTest, SaveRefusesInputWithoutTextUnlessAskedToEmpty) {
  const struct {
    std::string input;
    std::vector<std::string> lines;  // saved with --empty
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\r", {""}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    memory_.Put("Base\\Words.Dat", "old");
    const Result refused = RunTool(memory_, {"save", "Base/Words.Dat"}, c.input);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "besedka-base: the input holds no text; Base/Words.Dat is unchanged "
              "(to empty it, run: besedka-base save --empty Base/Words.Dat)\n");
    EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "old");

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"save", "--empty", "Base/Words.Dat"},
          std::vector<std::string>{"save", "Base/Words.Dat", "--empty"}}) {
      memory_.Put("Base\\Words.Dat", "old");
      const Result emptied = RunTool(memory_, args, c.input);
      EXPECT_EQ(emptied.code, 0) << emptied.err;
      EXPECT_EQ(LinesOf("Base\\Words.Dat"), c.lines);
    }
  }
  // The option changes nothing for input with text.
  EXPECT_EQ(RunTool(memory_, {"save", "--empty", "Base\\W2.Dat"}, "Ясно.\n").code, 0);
  EXPECT_EQ(LinesOf("Base\\W2.Dat"), W({"Ясно."}));
}

TEST_F(BaseToolTest, SaveHoldsTheBaseLockWhileReplacing) {
  FaultFileSystem files(memory_);
  EXPECT_EQ(RunTool(files, {"save", "Base\\W2.Dat"}, "line\n").code, 0);
  EXPECT_EQ(files.calls(), (std::vector<std::string>{"lock", "replace Base\\W2.Dat", "unlock"}));
  EXPECT_EQ(memory_.locks_held(), 0);
  // Without a lock to be had the file is saved all the same.
  files.RefuseLock();
  EXPECT_EQ(RunTool(files, {"save", "Base\\W2.Dat"}, "other\n").code, 0);
  EXPECT_EQ(LinesOf("Base\\W2.Dat"), std::vector<std::string>{"other"});
}

TEST_F(BaseToolTest, SaveOnAFullDiskNamesTheFileAndTheSystemsReason) {
  memory_.Put("Base\\W2.Dat", "old");
  FaultFileSystem files(memory_);
  files.FailWrite("Base\\W2.Dat", WriteStatus::kWriteFailed);
  files.SetWriteFailureReason("No space left on device");
  const auto result = RunTool(files, {"save", "Base\\W2.Dat"}, "line\n");
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err,
            "besedka-base: Failed to Save Stream (Base\\W2.Dat: No space left on device)\n");
  EXPECT_EQ(memory_.Contents("Base\\W2.Dat"), "old");
}

TEST_F(BaseToolTest, SaveRefusesTextThatWindows1251CannotHold) {
  memory_.Put("Base\\W2.Dat", "old");
  // Named as edit names them.
  const struct {
    std::string input;
    std::string named;
  } cases[] = {
      {"fine\n日本\n", "besedka-base:   line 2: 日 (U+65E5), 本 (U+672C)\n"},
      {"fine\nbad \xC3\n", "besedka-base:   line 2: bytes that are not UTF-8\n"},
  };
  for (const auto& c : cases) {
    Result result = RunTool(memory_, {"save", "Base\\W2.Dat"}, c.input);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err,
              "besedka-base: Windows-1251, the code page of the phrase base, cannot hold:\n" +
                  c.named + "besedka-base: Base\\W2.Dat is unchanged\n");
    EXPECT_EQ(memory_.Contents("Base\\W2.Dat"), "old");
  }
}

TEST_F(BaseToolTest, FileErrorsAreOneLineAndExitWithOne) {
  memory_.Put("Base\\Words.Dat", "old");
  memory_.SetReadOnly("Base\\Words.Dat");
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{"cat", "Base\\X.Dat"}, "besedka-base: Cannot open file Base\\X.Dat\n"},
      {{"count", "Base/X.Dat"}, "besedka-base: Cannot open file Base/X.Dat\n"},
      {{"save", "Base\\Words.Dat"}, "besedka-base: Cannot create file Base\\Words.Dat\n"},
  };
  for (const Case& c : cases) {
    Result result = RunTool(memory_, c.args, "new\n");
    EXPECT_EQ(result.code, 1) << c.args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "old");
}

TEST_F(BaseToolTest, WrongUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"cat"},
      {"show", "Base\\X.Dat"},
      {"count", "a", "b"},
      {"--help", "cat"},
      {"save", "--empty"},
      {"cat", "--empty", "Base\\X.Dat"}};
  for (const auto& args : cases) {
    Result result = RunTool(memory_, args);
    EXPECT_EQ(result.code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("besedka-base: ")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(BaseToolTest, HelpDescribesTheCommands) {
  Result result = RunTool(memory_, {"--help"});
  EXPECT_EQ(result.code, 0);
  EXPECT_TRUE(result.out.starts_with("Usage: besedka-base COMMAND ARGUMENTS\n"));
  for (const char* command :
       {"cat FILE", "count FILE", "save [--empty] FILE", "find TEXT [FILE...]", "edit FILE", "VISUAL",
        "EDITOR", "besedka-base find \"глупость\"", "besedka-base edit Base/Words.Dat"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
  EXPECT_EQ(result.err, "");
}

TEST(BaseToolOnDiskTest, AbsoluteAndRelativePathsFindFilesIgnoringCase) {
  TempFolder folder;
  folder.Write("base/w1.dat", "Как дела?\n"_w);
  auto files = MakeDiskFileSystem(folder.path());
  const std::string absolute = test_support::Utf8Of(folder.path() / "BASE" / "W1.DAT");

  EXPECT_EQ(RunTool(*files, {"cat", absolute}).out, "Как дела?\n");
  Result saved = RunTool(*files, {"save", "Base/W1.Dat"}, "Как дела?\nЗачем?\n");
  EXPECT_EQ(saved.code, 0) << saved.err;
  // The file, replaced where it was and as it was spelt, and the base lock
  // taken while saving.
  EXPECT_EQ(folder.List("base"), (std::set<std::string>{".besedka.lock", "w1.dat"}));
  EXPECT_EQ(folder.Read("base/w1.dat"), test_support::RichTextOf(W({"Как дела?", "Зачем?"})));
  EXPECT_EQ(RunTool(*files, {"count", absolute}).out, "2\n");
}

// The program, run as a user would: the words of its command line reach it
// as typed, Cyrillic too, and the bytes of its input and output pass through
// unchanged (no CR added on Windows).
TEST(BaseToolProgramTest, RunsFromTheCommandLine) {
  const std::filesystem::path program = BESEDKA_BASE_PROGRAM;
  ASSERT_TRUE(std::filesystem::exists(program)) << "build besedka-base first: " << program;
  TempFolder folder;
  folder.Write("Base/X.Dat", "Фу.\r\n\r\n"_w);
  folder.Write("Base/Слова.Dat", "Раз\rДва\r"_w);
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {{"cat", "base\\x.dat"}, "", "Фу.\n\n"},
      {{"count", "BASE/слова.DAT"}, "", "2\n"},
      {{"save", "Base\\Новый.Dat"}, "Первая\r\nВторая\n", ""},
      {{"cat", "Base\\Новый.Dat"}, "", "Первая\nВторая\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    test_support::ChildProcess tool(program, folder.path(), c.args);
    tool.Write(c.input);
    tool.CloseInput();
    EXPECT_EQ(tool.Wait(), 0);
    EXPECT_EQ(tool.out(), c.out);
    EXPECT_EQ(tool.err(), "");
  }
  EXPECT_EQ(folder.Read("Base/Новый.Dat"), test_support::RichTextOf(W({"Первая", "Вторая"})));
}

// The README's recipe with a typo in the name: "cat" fails and leaves the
// copy empty, and "save" of that copy keeps the file as it was.
TEST(BaseToolProgramTest, SaveOfWhatAFailedCatLeftKeepsTheFile) {
  const std::filesystem::path program = BESEDKA_BASE_PROGRAM;
  ASSERT_TRUE(std::filesystem::exists(program)) << "build besedka-base first: " << program;
  TempFolder folder;
  const std::string knowledge = "Знания\r\nКАК ДЕЛА?^Хорошо.;\r\n"_w;
  folder.Write("Base/Words.Dat", knowledge);

  test_support::ChildProcess cat(program, folder.path(), {"cat", "Base/Wrods.Dat"});
  cat.CloseInput();
  EXPECT_EQ(cat.Wait(), 1);
  EXPECT_EQ(cat.out(), "");

  test_support::ChildProcess save(program, folder.path(), {"save", "Base/Words.Dat"});
  save.Write(cat.out());
  save.CloseInput();
  EXPECT_EQ(save.Wait(), 1);
  EXPECT_EQ(save.err(),
            "besedka-base: the input holds no text; Base/Words.Dat is unchanged "
            "(to empty it, run: besedka-base save --empty Base/Words.Dat)\n");
  EXPECT_EQ(folder.Read("Base/Words.Dat"), knowledge);

  test_support::ChildProcess empty(program, folder.path(), {"save", "--empty", "Base/Words.Dat"});
  empty.CloseInput();
  EXPECT_EQ(empty.Wait(), 0) << empty.err();
  EXPECT_EQ(folder.Read("Base/Words.Dat"), test_support::RichTextOf({}));
}

TEST_F(BaseToolTest, FilesAreShownWithTheJournalAndWholeFileCommandsFoldItFirst) {
  memory_.Put("Base\\Words.Dat", test_support::RichTextOf(W({"Фразы", "ПРИВЕТ^Здравствуй.;"})));
  memory_.Put("Base\\W2.Dat", test_support::RichTextOf(W({"Ясно."})));
  {
    // A running program's learning turn, not yet folded.
    JournaledFileSystem program(memory_);
    program.Stage("Base\\Words.Dat", DigestOf(*memory_.Contents("Base\\Words.Dat")),
                  {{LineChange::Kind::kAdd, 0, "ПОКА^"_w}});
    program.Commit();
  }
  JournaledFileSystem files(memory_);
  EXPECT_EQ(RunTool(files, {"cat", "Base/Words.Dat"}).out, "Фразы\nПРИВЕТ^Здравствуй.;\nПОКА^\n");
  EXPECT_EQ(RunTool(files, {"count", "Base/Words.Dat"}).out, "3\n");
  std::string found = RunTool(files, {"find", "пока"}).out;
  std::replace(found.begin(), found.end(), '\\', '/');  // Windows names it with "\\"
  EXPECT_EQ(found, "Base/Words.Dat:3:ПОКА^\n");
  EXPECT_TRUE(memory_.Contents(kJournalFile).has_value());

  // Saving another file folds the journal first: nothing of the turn is lost.
  EXPECT_EQ(RunTool(files, {"save", "Base\\W2.Dat"}, "Понятно.\n").code, 0);
  EXPECT_FALSE(memory_.Contents(kJournalFile).has_value());
  EXPECT_EQ(*memory_.Contents("Base\\Words.Dat"),
            test_support::RichTextOf(W({"Фразы", "ПРИВЕТ^Здравствуй.;", "ПОКА^"})));
  EXPECT_EQ(LinesOf("Base\\W2.Dat"), W({"Понятно."}));
}

}  // namespace
}  // namespace besedka
