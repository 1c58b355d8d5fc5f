// Tests of besedka-base edit with fake editors: small shell scripts that
// change the copy as a person would, fail, or change the file meanwhile.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "rich_text/rich_text.h"
#include "base_tool_runner.h"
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

// The knowledge file before an edit: a title and two key lines, as plain
// text, so that any save (always Rich Text) changes its bytes.
const std::string kWordsBefore =
    "Заголовок\r\nКАК ДЕЛА?^Хорошо.;Глупость какая.;\r\nПРИВЕТ^Привет!;\r\n"_w;
// The copy the editor is given.
const std::string kCopyBefore =
    "Заголовок\nКАК ДЕЛА?^Хорошо.;Глупость какая.;\nПРИВЕТ^Привет!;\n";
// A correction: the wrong reply taken out, a reply added.
const std::string kCopyAfter = "Заголовок\nКАК ДЕЛА?^Хорошо.;\nПРИВЕТ^Привет!;Здравствуй.;\n";
const std::vector<std::string> kLinesAfter =
    W({"Заголовок", "КАК ДЕЛА?^Хорошо.;", "ПРИВЕТ^Привет!;Здравствуй.;"});

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The bytes of a file, or "<missing>".
std::string ReadAt(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BaseEditTest : public ::testing::Test {
 protected:
  BaseEditTest() {
    folder_.MakeFolder("tmp");
    folder_.Write("work/Base/Words.Dat", kWordsBefore);
    folder_.Write("corrected.txt", kCopyAfter);
    files_ = MakeDiskFileSystem(folder_ / "work");
    settings_.temp_folder = folder_ / "tmp";
  }

  // Writes an executable shell script; the result is a command running it.
  std::string Editor(const std::string& name, const std::string& body) {
    folder_.Write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(folder_ / name, std::filesystem::perms::owner_all);
    return Quoted(folder_ / name);
  }

  // An editor that makes the correction, keeping what it was given.
  std::string Corrector() {
    return Editor("corrector.sh", "cp \"$1\" " + Quoted(folder_ / "given.txt") + " && cat " +
                                      Quoted(folder_ / "corrected.txt") + " > \"$1\"");
  }

  Result Edit(FileSystem& files, const std::string& name = "Base/Words.Dat") {
    return RunTool(files, {"edit", name}, "", settings_);
  }
  Result Edit() { return Edit(*files_); }

  std::vector<std::string> LinesOnDisk() {
    LineStore store(files_.get());
    store.LoadFromFile("Base/Words.Dat");
    return store.Lines();
  }

  // The path that the message says the edited copy is kept at.
  static std::filesystem::path KeptCopy(const std::string& err) {
    const std::string mark = "your edited copy is kept: ";
    const size_t at = err.find(mark);
    if (at == std::string::npos) return {};
    const size_t end = err.find('\n', at);
    return err.substr(at + mark.size(), end - at - mark.size());
  }

  TempFolder folder_;
  std::unique_ptr<FileSystem> files_;
  EditSettings settings_;
};

TEST_F(BaseEditTest, SavesTheCorrectionAsRichTextAndRemovesTheCopy) {
  settings_.editor = Corrector();
  const Result result = Edit();
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "besedka-base: Base/Words.Dat saved, 3 lines\n");
  EXPECT_EQ(folder_.Read("given.txt"), kCopyBefore);
  EXPECT_EQ(folder_.Read("work/Base/Words.Dat"), test_support::RichTextOf(kLinesAfter));
  EXPECT_EQ(LinesOnDisk(), kLinesAfter);
  EXPECT_EQ(folder_.List("tmp"), std::set<std::string>{});
}

TEST_F(BaseEditTest, AFileFoundCutIsKeptBeforeTheCorrectionIsSavedOverIt) {
  const std::string whole = test_support::RichTextOf(
      W({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;", "ПРИВЕТ^Привет!;"}));
  const std::string cut = whole.substr(0, whole.size() - 8);
  folder_.Write("work/Base/Words.Dat", cut);
  settings_.editor = Corrector();
  const Result result = Edit();
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err,
            "besedka-base: Base/Words.Dat was cut short; before it was saved over, it was kept as "
            "it was: Base/Words.Dat.damaged\n"
            "besedka-base: Base/Words.Dat saved, 3 lines\n");
  EXPECT_EQ(folder_.Read("work/Base/Words.Dat.damaged"), cut);
  EXPECT_EQ(LinesOnDisk(), kLinesAfter);
}

// The way --help tells: find the wrong reply, then delete it and its ";" on
// the line that find named.
TEST_F(BaseEditTest, TheLineFindNamesIsTheLineToChangeInTheEditor) {
  const Result find = RunTool(*files_, {"find", "глупость"});
  ASSERT_EQ(find.code, 0) << find.err;
  const std::string& found = find.out;
  const std::string prefix = "Base" + std::string(1, std::filesystem::path::preferred_separator) +
                             "Words.Dat:";
  ASSERT_TRUE(found.starts_with(prefix)) << found;
  const std::string line =
      found.substr(prefix.size(), found.find(':', prefix.size()) - prefix.size());

  settings_.editor =
      Editor("sed.sh", "sed '" + line + "s/Глупость какая\\.;//' \"$1\" > \"$1.new\"" +
                           " && mv \"$1.new\" \"$1\"");
  const Result result = Edit();
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(LinesOnDisk(), W({"Заголовок", "КАК ДЕЛА?^Хорошо.;", "ПРИВЕТ^Привет!;"}));
  EXPECT_EQ(folder_.List("tmp"), std::set<std::string>{});
}

TEST_F(BaseEditTest, NoChangeOrAFailingEditorSavesNothingAndRemovesTheCopy) {
  struct Case {
    const char* what;
    std::string body;
    int code;
    std::string message;  // a part of the message
  };
  const Case cases[] = {
      {"leaves the copy alone", "exit 0", 0,
       "besedka-base: no change; Base/Words.Dat is left as it was\n"},
      {"writes the same lines with other line ends",
       "printf 'Заголовок\\r\\nКАК ДЕЛА?^Хорошо.;Глупость какая.;\\r\\n"
       "ПРИВЕТ^Привет!;' > \"$1\"",
       0, "besedka-base: no change; Base/Words.Dat is left as it was\n"},
      {"fails after changing the copy", "echo more >> \"$1\"; exit 3", 1,
       " ended with status 3; Base/Words.Dat is left as it was\n"},
      {"is killed", "echo more >> \"$1\"; kill -KILL $$", 1,
       "; Base/Words.Dat is left as it was\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.editor = Editor("editor.sh", c.body);
    const Result result = Edit();
    EXPECT_EQ(result.code, c.code);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(folder_.Read("work/Base/Words.Dat"), kWordsBefore);
    EXPECT_EQ(folder_.List("tmp"), std::set<std::string>{});
  }

  settings_.editor = Quoted(folder_ / "no such editor");
  const Result missing = Edit();
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("could not be started"), std::string::npos) << missing.err;
  EXPECT_EQ(folder_.Read("work/Base/Words.Dat"), kWordsBefore);
}

TEST_F(BaseEditTest, AChangeOnDiskMeanwhileIsNotOverwritten) {
  // What besedka saved while the person edited: a key learned.
  const std::string learned = test_support::RichTextOf(W({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;",
                                               "ПРИВЕТ^Привет!;", "ЧАЙ?^"}));
  folder_.Write("learned.dat", learned);
  settings_.editor = Editor("editor.sh", "cat " + Quoted(folder_ / "corrected.txt") +
                                             " > \"$1\"; cp " + Quoted(folder_ / "learned.dat") +
                                             " " + Quoted(folder_ / "work/Base/Words.Dat"));
  const Result result = Edit();
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("besedka-base: Base/Words.Dat changed on disk while you edited it"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(folder_.Read("work/Base/Words.Dat"), learned);
  const std::filesystem::path kept = KeptCopy(result.err);
  ASSERT_FALSE(kept.empty()) << result.err;
  EXPECT_EQ(kept.parent_path().parent_path(), folder_ / "tmp");
  EXPECT_EQ(ReadAt(kept), kCopyAfter);
}

TEST_F(BaseEditTest, CharactersWindows1251LacksAreNamedByLineAndNothingIsSaved) {
  const std::string edited =
      "Заголовок\nКАК ДЕЛА?^日本;\nЧто\xC2\x85то\nПРИВЕТ^😀 и 😀;\nbad \xC3(\n";
  folder_.Write("corrected.txt", edited);
  settings_.editor = Corrector();
  const Result result = Edit();
  EXPECT_EQ(result.code, 1);
  const std::filesystem::path kept = KeptCopy(result.err);
  EXPECT_EQ(result.err,
            "besedka-base: Windows-1251, the code page of the phrase base, cannot hold:\n"
            "besedka-base:   line 2: 日 (U+65E5), 本 (U+672C)\n"
            "besedka-base:   line 3: U+0085\n"
            "besedka-base:   line 4: 😀 (U+1F600)\n"
            "besedka-base:   line 5: bytes that are not UTF-8\n"
            "besedka-base: nothing is saved; Base/Words.Dat is left as it was, and your "
            "edited copy is kept: " +
                kept.string() + "\n");
  EXPECT_EQ(folder_.Read("work/Base/Words.Dat"), kWordsBefore);
  EXPECT_EQ(ReadAt(kept), edited);
}

TEST_F(BaseEditTest, VisualWinsOverEditor) {
  const std::string failing = Editor("failing.sh", "exit 1");
  struct Case {
    std::string visual;
    std::string editor;
    bool saved;
  };
  const Case cases[] = {
      {Corrector(), failing, true},
      {"", Corrector(), true},
      {failing, Corrector(), false},
  };
  for (const Case& c : cases) {
    folder_.Write("work/Base/Words.Dat", kWordsBefore);
    settings_.visual = c.visual;
    settings_.editor = c.editor;
    const Result result = Edit();
    EXPECT_EQ(result.code, c.saved ? 0 : 1) << result.err;
    EXPECT_EQ(LinesOnDisk() == kLinesAfter, c.saved) << c.visual << " / " << c.editor;
  }
}

TEST_F(BaseEditTest, TheEditorCommandMayHoldArgumentsAndThePathIsOneArgument) {
  // A folder name that the shell would take apart or expand if it read it.
  const std::string awkward = "tmp dir; $HOME `false` 'q' \"dq\"";
  folder_.MakeFolder(awkward);
  settings_.temp_folder = folder_ / awkward;
  const std::string editor =
      Editor("args.sh", "printf '%s\\n' \"$@\" > " + Quoted(folder_ / "args.txt") +
                            "\nfor last in \"$@\"; do :; done\n" + "cat " +
                            Quoted(folder_ / "corrected.txt") + " > \"$last\"");
  settings_.editor = editor + " --wait 'two words'";
  const Result result = Edit();
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(LinesOnDisk(), kLinesAfter);
  const std::string arguments = folder_.Read("args.txt");
  const std::string start = "--wait\ntwo words\n" + (folder_ / awkward).string() + "/besedka-edit-";
  EXPECT_TRUE(arguments.starts_with(start)) << arguments;
  EXPECT_TRUE(arguments.ends_with("/Words.Dat\n")) << arguments;
  EXPECT_EQ(folder_.List(awkward), std::set<std::string>{});
}

TEST_F(BaseEditTest, TheFileIsCheckedAndSavedUnderTheBaseLock) {
  MemoryFileSystem memory;
  memory.Put("Base\\Words.Dat", kWordsBefore);
  FaultFileSystem files(memory);
  settings_.editor = Corrector();
  Result result = Edit(files, "Base\\Words.Dat");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(files.calls(), (std::vector<std::string>{"read Base\\Words.Dat", "lock",
                                                     "read Base\\Words.Dat",
                                                     "replace Base\\Words.Dat", "unlock"}));
  EXPECT_EQ(memory.locks_held(), 0);
  EXPECT_EQ(*memory.Contents("Base\\Words.Dat"), test_support::RichTextOf(kLinesAfter));

  // A save that fails keeps the copy, so that the correction is not lost.
  memory.Put("Base\\Words.Dat", kWordsBefore);
  files.FailWrite("Base\\Words.Dat");
  result = Edit(files, "Base\\Words.Dat");
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(result.err.starts_with("besedka-base: Cannot create file Base\\Words.Dat; "))
      << result.err;
  EXPECT_EQ(ReadAt(KeptCopy(result.err)), kCopyAfter);
  EXPECT_EQ(*memory.Contents("Base\\Words.Dat"), kWordsBefore);

  // A file that cannot be read is never given to the editor.
  result = Edit(files, "Base\\Nope.Dat");
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err, "besedka-base: Cannot open file Base\\Nope.Dat\n");
}

// The program as a person runs it: the editor comes from the environment.
TEST(BaseEditProgramTest, TakesTheEditorFromVisualOrEditor) {
  const std::filesystem::path program = test_support::BuiltBaseTool();
  if (program.empty()) GTEST_SKIP() << "besedka-base is not built";
  TempFolder folder;
  folder.Write("Base/W1.Dat", "Как?\r\nЗачем?\r\n"_w);
  folder.Write("editor.sh", "#!/bin/sh\necho 'Почему?' >> \"$1\"\n");
  std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
  const std::string command = "cd " + Quoted(folder.path()) + " && VISUAL=" +
                              Quoted(folder / "editor.sh") + " EDITOR=false TMPDIR=" +
                              Quoted(folder.path()) + " " + Quoted(program) +
                              " edit base/w1.dat 2>&1; echo \"exit $?\"";
  EXPECT_EQ(test_support::ShellOutput(command), "besedka-base: base/w1.dat saved, 3 lines\nexit 0\n");
  EXPECT_EQ(folder.Read("Base/W1.Dat"), test_support::RichTextOf(W({"Как?", "Зачем?", "Почему?"})));
  EXPECT_EQ(folder.List(), (std::set<std::string>{"Base", "editor.sh"}));
}

}  // namespace
}  // namespace besedka

#endif  // !_WIN32
