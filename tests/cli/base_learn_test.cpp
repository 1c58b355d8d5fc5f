// Tests of besedka-base learn on the command line: its usage, its summary,
// its errors and exit codes, and the real program on the disk.
#include "cli/base_learn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_store.h"
#include "base_tool_runner.h"
#include "cp1251_literals.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "rich_text_of.h"
#include "temp_folder.h"

namespace besedka {
namespace {

using test_support::MemoryFileSystem;
using test_support::RunTool;
using test_support::TempFolder;
using test_support::W;

constexpr char kDialogue[] =
    "Привет, как твои дела сегодня?\n"
    "Отлично, собираюсь в кино с друзьями.\n"
    "Да.\n"
    "Ну и хорошо, повеселитесь там.\n";

class BaseLearnTest : public ::testing::Test {
 protected:
  BaseLearnTest() { test_support::PutKnownAnswersBase(memory_); }

  // A file on the disk, named by its full path as UTF-8.
  std::string Input(const std::string& name, const std::string& content) {
    folder_.Write(name, content);
    return test_support::Utf8Of(folder_ / name);
  }

  MemoryFileSystem memory_;
  TempFolder folder_;
};

TEST_F(BaseLearnTest, WrongCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"learn"}, "'learn' needs at least one FILE to learn from"},
      {{"learn", "--dry-run"}, "'learn' needs at least one FILE to learn from"},
      {{"learn", "--speaker"}, "'--speaker' needs a NAME"},
      {{"learn", "--speaker=", "x"}, "'--speaker' needs a NAME"},
      {{"learn", "--verbose", "x"}, "unknown option '--verbose' of 'learn'"},
      {{"learn", "-", "-"}, "'learn' reads standard input ('-') once"},
  };
  for (const Case& c : cases) {
    const test_support::ToolResult result = RunTool(memory_, c.args);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, "besedka-base: " + c.error + " (see besedka-base --help)\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(BaseLearnTest, SummaryIsPrintedEveryTime) {
  const std::string chat = Input("Чат.txt", "12.03.2024, 21:15 - Оля: Ты завтра придёшь на ужин?\n"
                                            "12.03.2024, 21:16 - Саша: <Без медиафайлов>\n"
                                            "12.03.2024, 21:17 - Саша: Приду, только позже обычного\n");
  const test_support::ToolResult result =
      RunTool(memory_, {"learn", "--speaker", "Саша", "-", "--", chat}, kDialogue);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Read -: dialogue, 4 lines.\n"
            "Read " + chat + ": WhatsApp chat, 3 messages from 2 people.\n"
            "- names nobody: all of it was taught, whatever --speaker says.\n"
            "Pairs read: 4\n"
            "Keys added: 3\n"
            "Replies added: 3\n"
            "Replies already known: 0\n"
            "Keys hidden by a key above: 0\n"
            "Passed over: 2\n"
            "  1 stickers and media without text\n"
            "  1 answers to a phrase too short to be a key\n");
  LineStore store(&memory_);
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(store.Lines(), test_support::W({
                               "СЛОВА",
                               "ОТЛИЧНО, СОБИРАЮСЬ В КИНО С ДРУЗЬЯМИ^Да.;",
                               "ПРИВЕТ, КАК ТВОИ ДЕЛА СЕГОДНЯ^Отлично, собираюсь в кино с друзьями.;",
                               "ТЫ ЗАВТРА ПРИДЁШЬ НА УЖИН^Приду, только позже обычного;",
                           }));
}

TEST_F(BaseLearnTest, DryRunPrintsTheLinesThatWouldChange) {
  const test_support::ToolResult result = RunTool(memory_, {"learn", "--dry-run", "-"}, kDialogue);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find("Read -")),
            "Base/Words.Dat:2:ОТЛИЧНО, СОБИРАЮСЬ В КИНО С ДРУЗЬЯМИ^Да.;\n"
            "Base/Words.Dat:3:ПРИВЕТ, КАК ТВОИ ДЕЛА СЕГОДНЯ^Отлично, собираюсь в кино с друзьями.;\n");
  EXPECT_NE(result.out.find("Nothing was written (--dry-run)"), std::string::npos);
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(BaseLearnTest, DryRunNamesTheKeysHiddenByAKeyAbove) {
  test_support::KnownAnswersBase()
      .With("Words.Dat", {"СЛОВА", "ГОРОД^Большой город.;", "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД ЛЕТОМ^Питер.;"})
      .PutInto(memory_);
  const test_support::ToolResult result =
      RunTool(memory_, {"learn", "--dry-run", "-"}, "Какой у тебя любимый город?\nКазань.\n");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("Base/Words.Dat:4:КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД^Казань.;\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Keys hidden by a key above: 1\n"
                            "  КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД (line 4), by ГОРОД (line 2)\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(BaseLearnTest, AFileThatCannotBeUsedMeansNothingIsWritten) {
  const std::string good = Input("good.txt", kDialogue);
  struct Case {
    std::string file;
    std::string error;
  };
  const std::string cut = Input("result.json", "{\n \"messages\": [\n  {\"id\": 1, \"text\": \"При");
  // A dialogue saved as Rich Text, of which only the first bytes came.
  const std::string whole_rtf = test_support::RichTextOf(W({"Как прошёл твой день?", "Папа купил машину"}));
  const std::string cut_rtf = Input("dialogue.rtf", whole_rtf.substr(0, whole_rtf.size() - 12));
  const std::string picture = Input("photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
  const std::string missing = test_support::Utf8Of(folder_ / "нет такого.txt");
  const std::string folder = test_support::Utf8Of(folder_.path());
  const Case cases[] = {
      {cut, cut + ": line 3: the JSON ends before it is complete (is the file cut short?)"},
      {cut_rtf, cut_rtf + ": the Rich Text ends before it is complete (is the file cut short?)"},
      {picture, picture + ": it holds NUL bytes, so it is not text (a picture, an archive or a program?)"},
      {missing, missing + ": cannot be opened (is it there, and readable?)"},
      {folder, folder + ": is a folder, not a file"},
  };
  for (const Case& c : cases) {
    const test_support::ToolResult result = RunTool(memory_, {"learn", good, c.file});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "besedka-base: " + c.error + "; nothing was taught\n");
    EXPECT_EQ(result.out, "");
  }
  memory_.Remove("Base\\Words.Dat");
  const test_support::ToolResult result = RunTool(memory_, {"learn", good});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err, "besedka-base: Cannot open file Base\\Words.Dat; nothing was taught\n");
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(BaseLearnTest, ACutKnowledgeFileIsKeptAndSaidSo) {
  const std::string whole = test_support::RichTextOf(W({"СЛОВА", "КАК ДЕЛА^Хорошо.;"}));
  memory_.Put("Base\\Words.Dat", whole.substr(0, whole.size() - 10));
  const test_support::ToolResult result = RunTool(memory_, {"learn", "-"}, kDialogue);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "besedka-base: Base\\Words.Dat was cut short; before it was saved over, "
                        "it was kept as it was: Base\\Words.Dat.damaged\n");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), whole.substr(0, whole.size() - 10));
}

#ifndef _WIN32
// The built program in a folder with a Base: a Cyrillic file name, and
// nothing but the knowledge file changed in Base.
TEST_F(BaseLearnTest, TheProgramTeachesTheBaseOfItsFolder) {
  const std::filesystem::path program = test_support::BuiltBaseTool();
  if (program.empty()) GTEST_SKIP() << "besedka-base is not built";
  folder_.Write("Base/Words.Dat", test_support::CrLfLines(test_support::W({"Слова"})));
  folder_.Write("Base/Log.Tovrel", "");
  folder_.Write("Диалог с Олей.txt", kDialogue);
  const std::string output = test_support::ShellOutput(
      "cd '" + folder_.path().string() + "' && '" + program.string() +
      "' learn 'Диалог с Олей.txt' 2>&1; echo \"status $?\"");
  EXPECT_NE(output.find("Keys added: 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("status 0"), std::string::npos) << output;
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{".besedka.lock", "Log.Tovrel", "Words.Dat"}));
}
#endif

}  // namespace
}  // namespace besedka
