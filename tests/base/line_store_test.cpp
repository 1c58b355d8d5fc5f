// Tests of the line store: loading either form, saving Rich Text, editing
// lines, and every failure with its message and the files left as they were.
#include "base/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "rich_text/rich_text.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "memory_file_system.h"
#include "store_error_of.h"
#include "temp_folder.h"
#include "rich_text_of.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace besedka {
namespace {

using test_support::ErrorOf;
using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using test_support::operator""_w;
using test_support::TempFolder;
using test_support::W;
using Lines = std::vector<std::string>;

class LineStoreTest : public ::testing::Test {
 protected:
  // A store holding lines, as if loaded.
  LineStore StoreWith(const Lines& lines) {
    LineStore store(&memory_);
    for (const std::string& line : lines) store.Add(line);
    return store;
  }

  MemoryFileSystem memory_;
};

TEST_F(LineStoreTest, LoadsPlainTextWithAnyLineEnds) {
  struct Case {
    std::string content;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"one\ntwo\nthree\n", {"one", "two", "three"}},
      {"one\rtwo\rthree\r", {"one", "two", "three"}},
      {"one\r\ntwo\r\n\r\n", {"one", "two", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two line ends
      {"  blanks  \r\n", {"  blanks  "}},
  };
  for (const Case& c : cases) {
    memory_.Put("Base\\Pause.Dat", c.content);
    LineStore store(&memory_);
    store.LoadFromFile("Base\\Pause.Dat");
    EXPECT_EQ(store.Lines(), c.lines) << ::testing::PrintToString(c.content);
  }
}

TEST_F(LineStoreTest, LoadsRichTextParagraphsAsLines) {
  memory_.Put("Base\\X.Dat",
              "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 "
              "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par \\b Second\\b0  line\\par }");
  LineStore store(&memory_);
  store.LoadFromFile("base/x.dat");
  EXPECT_EQ(store.Lines(), (Lines{"Привет"_w, "Second line"}));
}

// Hands every file over one byte at a time, the hardest split there is.
class BytewiseFileSystem : public MemoryFileSystem {
 public:
  BytewiseFileSystem() { SetPieceSize(1); }
};

// Whether a file is Rich Text is told from its first bytes, which may come
// in several pieces; the lines are those of the whole content either way.
TEST(LineStorePiecesTest, RichTextIsToldWhateverThePieces) {
  const struct {
    std::string_view content;
    Lines expected;
  } cases[] = {
      {"{\\rtf1 a\\par b}", {"a", "b"}},
      {" \r\n\t{\\rtf1 a\\par b}", {"a", "b"}},
      {"{\\rtx1 a}", {"{\\rtx1 a}"}},
      {"{\\rt", {"{\\rt"}},
      {" \r\n ", {" ", " "}},
      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"\r\n{a}", {"", "{a}"}},
  };
  for (const auto& c : cases) {
    BytewiseFileSystem files;
    files.Put("f", c.content);
    LineStore store(&files);
    store.Add("old");
    store.LoadFromFile("f");
    EXPECT_EQ(store.Lines(), c.expected) << ::testing::PrintToString(std::string(c.content));
    EXPECT_EQ(CountFileLines(files, "f"), static_cast<std::int64_t>(c.expected.size()));
  }
  BytewiseFileSystem files;
  EXPECT_EQ(ErrorOf([&] { CountFileLines(files, "Base\\X.Dat"); }), "Cannot open file Base\\X.Dat");
}

// Text saved by today's editors loads with the right letters however the
// file arrives, is counted the same, and is saved as Rich Text in
// Windows-1251 that loads back into the same lines.
TEST(LineStorePiecesTest, TextFromEditorsLoadsAndSavesAsRichText) {
  const struct {
    const char* name;
    std::string content;
  } files[] = {
      {"UTF-8 as Notepad saves it", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!\r\n\xC2\xAB\xD0\x81\xC2\xBB"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!\r\n\xC2\xAB\xD0\x81\xC2\xBB\r\n"},
      {"UTF-16 with its mark", std::string("\xFF\xFE\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04!\0\r\0\n\0\xAB\0\x01\x04\xBB\0", 26)},
  };
  for (const auto& file : files) {
    BytewiseFileSystem files_system;
    files_system.Put("Base\\W1.Dat", file.content);
    LineStore store(&files_system);
    store.LoadFromFile("Base\\W1.Dat");
    EXPECT_EQ(store.Lines(), W({"Привет!", "«Ё»"})) << file.name;
    EXPECT_EQ(CountFileLines(files_system, "Base\\W1.Dat"), 2) << file.name;
    store.SaveToFile("Base\\W1.Dat");
    EXPECT_EQ(*files_system.Contents("Base\\W1.Dat"), test_support::RichTextOf(W({"Привет!", "«Ё»"}))) << file.name;
    LineStore loaded(&files_system);
    loaded.LoadFromFile("Base\\W1.Dat");
    EXPECT_EQ(loaded.Lines(), store.Lines()) << file.name;
  }
}

// The file system hands a file over in pieces of 256 KB: a UTF-8 character
// cut by a piece's end reads whole, and a byte that is no UTF-8 in the last
// piece makes the whole file Windows-1251, the lines read before included.
TEST_F(LineStoreTest, UnmarkedUtf8IsToldFromTheWholeFile) {
  const std::string word = "\xD0\x94\xD0\xB0";  // Да
  std::string utf8 = "x";  // puts the pieces' ends inside the word's characters
  while (utf8.size() < 3 * FileSystem::kReadPieceSize) utf8 += word + "\r\n";
  memory_.Put("Base\\Pause.Dat", utf8);
  LineStore store(&memory_);
  store.LoadFromFile("Base\\Pause.Dat");
  const Lines lines = store.Lines();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "xДа"_w);
  EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end(), [](const std::string& line) { return line == "Да"_w; }));

  memory_.Put("Base\\Pause.Dat", utf8 + "\xC0");
  store.LoadFromFile("Base\\Pause.Dat");
  EXPECT_EQ(store.Count(), static_cast<int>(lines.size()) + 1);
  EXPECT_EQ(store.Get(1), word);
  EXPECT_EQ(store.Get(store.Count() - 1), "\xC0");
  EXPECT_EQ(CountFileLines(memory_, "Base\\Pause.Dat"), store.Count());
}

TEST_F(LineStoreTest, LoadReplacesEverythingTheStoreHeld) {
  memory_.Put("Base\\Words.Dat", "title\r\nКЛЮЧ^Ответ;\r\n"_w);
  memory_.Put("Base\\X.Dat", "Фу.\r\n"_w);
  LineStore store(&memory_);
  store.LoadFromFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\X.Dat");
  EXPECT_EQ(store.Lines(), W({"Фу."}));
  EXPECT_EQ(store.Get(1), "");
}

TEST_F(LineStoreTest, LinesOfAnyLengthStayWhole) {
  const std::string long_line = "КЛЮЧ^"_w + std::string(100000, 'a') + ";";
  LineStore store(&memory_);
  store.Add(long_line);
  store.Add("short");
  store.SaveToFile("Base\\Words.Dat");
  LineStore loaded(&memory_);
  loaded.LoadFromFile("Base\\Words.Dat");
  EXPECT_EQ(loaded.Lines(), (Lines{long_line, "short"}));

  memory_.Put("Base\\W1.Dat", long_line + "\r\n" + long_line);
  loaded.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(loaded.Lines(), (Lines{long_line, long_line}));
}

TEST_F(LineStoreTest, SaveWritesRichTextThatLoadsBackTheSameLines) {
  const Lines lines = {"Заголовок"_w, "", "  blanks at both ends  ", "back\\slash {braces}",
                       "КАК ДЕЛА?^Хорошо.;Отлично.;"_w, "ёЁ№ «»"_w, ""};
  LineStore store = StoreWith(lines);
  store.SaveToFile("Base\\W1.Dat");
  EXPECT_EQ(store.Lines(), lines);

  const std::string saved = *memory_.Contents("Base\\W1.Dat");
  EXPECT_TRUE(IsRichText(saved));
  EXPECT_EQ(saved, test_support::RichTextOf(lines));
  LineStore loaded(&memory_);
  loaded.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(loaded.Lines(), lines);
}

TEST_F(LineStoreTest, PlainTextFileBecomesRichTextWithOneMoreLine) {
  memory_.Put("Base\\W1.Dat", "Как дела?\nЧто нового?\n"_w);
  LineStore store(&memory_);
  store.LoadFromFile("Base\\W1.Dat");
  store.Add("Зачем?"_w);
  store.SaveToFile("Base\\W1.Dat");
  EXPECT_TRUE(IsRichText(*memory_.Contents("Base\\W1.Dat")));
  LineStore loaded(&memory_);
  loaded.LoadFromFile("Base\\W1.Dat");
  EXPECT_EQ(loaded.Lines(), W({"Как дела?", "Что нового?", "Зачем?"}));
}

TEST_F(LineStoreTest, EmptyStoreSavesADocumentWithNoLines) {
  LineStore store(&memory_);
  store.SaveToFile("Base\\W2.Dat");
  store.Add("x");
  store.LoadFromFile("Base\\W2.Dat");
  EXPECT_EQ(store.Count(), 0);
}

TEST_F(LineStoreTest, AddSplitsAtCrLfPairsOnly) {
  struct Case {
    std::string text;
    Lines added;
  };
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two", ""}},
      {"\r\n", {"", ""}},
      {"\r\n\r\n", {"", "", ""}},
      {"lone\nLF", {"lone\nLF"}},
      {"lone\rCR", {"lone\rCR"}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"a\n\r\nb", {"a\n", "b"}},
  };
  for (const Case& c : cases) {
    LineStore store = StoreWith({"first"});
    store.Add(c.text);
    Lines expected = {"first"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(store.Lines(), expected) << ::testing::PrintToString(c.text);
  }
}

TEST_F(LineStoreTest, GetOutsideTheLinesGivesTheEmptyText) {
  LineStore empty(&memory_);
  EXPECT_EQ(empty.Get(0), "");

  LineStore store = StoreWith({"zero", "one", "two"});
  struct Case {
    int i;
    std::string text;
  };
  const Case cases[] = {{0, "zero"}, {2, "two"}, {3, ""}, {4, ""},
                        {INT_MAX, ""}, {-1, ""}, {INT_MIN, ""}};
  for (const Case& c : cases) EXPECT_EQ(store.Get(c.i), c.text) << c.i;
}

TEST_F(LineStoreTest, DeleteRemovesOneLineAndIgnoresOthers) {
  struct Case {
    int i;
    Lines left;
  };
  const Case cases[] = {
      {0, {"one", "two"}},         {1, {"zero", "two"}},
      {2, {"zero", "one"}},        {3, {"zero", "one", "two"}},
      {-1, {"zero", "one", "two"}}, {INT_MIN, {"zero", "one", "two"}},
  };
  for (const Case& c : cases) {
    LineStore store = StoreWith({"zero", "one", "two"});
    store.Delete(c.i);
    EXPECT_EQ(store.Lines(), c.left) << c.i;
  }
}

TEST_F(LineStoreTest, AppendToExtendsOneLineInPlace) {
  struct Case {
    int i;
    Lines after;
  };
  const Case cases[] = {
      {0, {"zero+", "one", "two"}}, {2, {"zero", "one", "two+"}},
      {3, {"zero", "one", "two"}},  {-1, {"zero", "one", "two"}},
  };
  for (const Case& c : cases) {
    LineStore store = StoreWith({"zero", "one", "two"});
    store.AppendTo(c.i, "+");
    EXPECT_EQ(store.Lines(), c.after) << c.i;
  }
}

TEST_F(LineStoreTest, SetReplacesOneLineInPlace) {
  struct Case {
    int i;
    Lines after;
  };
  const Case cases[] = {
      {0, {"new", "one", "two"}}, {2, {"zero", "one", "new"}},
      {3, {"zero", "one", "two"}}, {-1, {"zero", "one", "two"}},
  };
  for (const Case& c : cases) {
    LineStore store = StoreWith({"zero", "one", "two"});
    store.Set(c.i, "new");
    EXPECT_EQ(store.Lines(), c.after) << c.i;
  }
}

TEST_F(LineStoreTest, ClearAndGetTextStr) {
  LineStore store = StoreWith({"one", "", "three"});
  EXPECT_EQ(store.GetTextStr(), "one\r\n\r\nthree\r\n");
  // The text of a store added to another gives back its lines and one empty line.
  LineStore copy(&memory_);
  copy.Add(store.GetTextStr());
  EXPECT_EQ(copy.Lines(), (Lines{"one", "", "three", ""}));
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.GetTextStr(), "");
}

TEST_F(LineStoreTest, LoadThatCannotOpenKeepsTheStore) {
  LineStore store = StoreWith({"knowledge"});
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile("Base\\X.Dat"); }),
            "Cannot open file Base\\X.Dat");
  EXPECT_EQ(store.Lines(), (Lines{"knowledge"}));
  // The name is reported as the program spelled it.
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile("Base\\words.DAT"); }),
            "Cannot open file Base\\words.DAT");
}

TEST_F(LineStoreTest, LoadThatFailsReadingKeepsTheStore) {
  memory_.Put("Base\\X.Dat", "Фу.\r\n"_w);
  FaultFileSystem files(memory_);
  files.FailRead("Base\\X.Dat", ReadStatus::kReadFailed);
  LineStore store(&files);
  store.Add("knowledge");
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile("Base\\X.Dat"); }), "Failed to Load Stream");
  EXPECT_EQ(store.Lines(), (Lines{"knowledge"}));
}

TEST_F(LineStoreTest, SaveFailuresLeaveTheFileAndTheStore) {
  struct Case {
    WriteStatus status;
    std::string reason;  // the system's
    std::string message;
  };
  const Case cases[] = {
      {WriteStatus::kCannotCreate, "", "Cannot create file Base\\W1.Dat"},
      {WriteStatus::kWriteFailed, "", "Failed to Save Stream"},
      {WriteStatus::kWriteFailed, "No space left on device",
       "Failed to Save Stream (Base\\W1.Dat: No space left on device)"},
  };
  for (const Case& c : cases) {
    memory_.Put("Base\\W1.Dat", "old\r\n");
    FaultFileSystem files(memory_);
    files.FailWrite("base/w1.dat", c.status);
    files.SetWriteFailureReason(c.reason);
    LineStore store(&files);
    store.Add("new");
    EXPECT_EQ(ErrorOf([&] { store.SaveToFile("Base\\W1.Dat"); }), c.message);
    EXPECT_EQ(store.Lines(), (Lines{"new"}));
    EXPECT_EQ(memory_.Contents("Base\\W1.Dat"), "old\r\n");
  }
}

TEST_F(LineStoreTest, ReadOnlyFileCannotBeCreated) {
  memory_.Put("Base\\Words.Dat", "old");
  memory_.SetReadOnly("Base\\Words.Dat");
  LineStore store = StoreWith({"new"});
  EXPECT_EQ(ErrorOf([&] { store.SaveToFile("Base\\Words.Dat"); }),
            "Cannot create file Base\\Words.Dat");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "old");
}

TEST(LineStoreWithoutFilesTest, LoadAndSaveFail) {
  LineStore store;
  store.Add("transcript line");
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile("Base\\X.Dat"); }),
            "Cannot open file Base\\X.Dat");
  EXPECT_EQ(ErrorOf([&] { store.SaveToFile("Base\\X.Dat"); }),
            "Cannot create file Base\\X.Dat");
  EXPECT_EQ(store.Lines(), (Lines{"transcript line"}));
}

// The same store over a real folder: each failure reports its message and
// leaves the file on disk byte for byte as it was.
class LineStoreOnDiskTest : public ::testing::Test {
 protected:
  LineStoreOnDiskTest() : files_(MakeDiskFileSystem(folder_.path())), store_(files_.get()) {}

  TempFolder folder_;
  std::unique_ptr<FileSystem> files_;
  LineStore store_;
};

TEST_F(LineStoreOnDiskTest, NamesFindFilesWhateverTheirCase) {
  folder_.Write("base/words.dat", "title\nПРИВЕТ.^\n"_w);
  store_.LoadFromFile("Base\\Words.dat");
  EXPECT_EQ(store_.Lines(), W({"title", "ПРИВЕТ.^"}));
  store_.Add("КАК ДЕЛА?^"_w);
  store_.SaveToFile("Base\\Words.Dat");
  EXPECT_EQ(folder_.List("base"), (std::set<std::string>{"words.dat"}));
  LineStore loaded(files_.get());
  loaded.LoadFromFile("BASE/WORDS.DAT");
  EXPECT_EQ(loaded.Lines(), W({"title", "ПРИВЕТ.^", "КАК ДЕЛА?^"}));
}

TEST_F(LineStoreOnDiskTest, MissingFileCannotBeOpened) {
  folder_.MakeFolder("Base");
  store_.Add("knowledge");
  EXPECT_EQ(ErrorOf([&] { store_.LoadFromFile("Base\\X.Dat"); }),
            "Cannot open file Base\\X.Dat");
  EXPECT_EQ(store_.Lines(), (Lines{"knowledge"}));
}

TEST_F(LineStoreOnDiskTest, ReadOnlyFileIsNotReplaced) {
  const std::string old_content = "Как дела?\r\nНормально.\r\n"_w;
  folder_.Write("Base/W1.Dat", old_content);
  // Read-only: the mode without write permission, on Windows the attribute.
  std::filesystem::permissions(folder_ / "Base/W1.Dat", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  store_.LoadFromFile("Base\\W1.Dat");
  store_.Add("Зачем?"_w);
  EXPECT_EQ(ErrorOf([&] { store_.SaveToFile("Base\\W1.Dat"); }),
            "Cannot create file Base\\W1.Dat");
  EXPECT_EQ(folder_.Read("Base/W1.Dat"), old_content);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"W1.Dat"}));
}

TEST_F(LineStoreOnDiskTest, MissingFolderCannotBeCreated) {
  store_.Add("line");
  EXPECT_EQ(ErrorOf([&] { store_.SaveToFile("Base\\W2.Dat"); }),
            "Cannot create file Base\\W2.Dat");
  EXPECT_TRUE(folder_.List().empty());
}

TEST_F(LineStoreOnDiskTest, FailedWriteLeavesTheOldFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a limit on the size of files (setrlimit), which Windows lacks";
#else
  const std::string old_content = test_support::RichTextOf(W({"title", "ПРИВЕТ.^Здравствуй.;"}));
  folder_.Write("Base/Words.Dat", old_content);
  store_.LoadFromFile("Base\\Words.Dat");
  for (int i = 0; i < 20000; ++i) store_.Add("НОВЫЙ КЛЮЧ^"_w);

  // A child whose files may not grow past 4 KiB meets a full disk.
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message = ErrorOf([&] { store_.SaveToFile("Base\\Words.Dat"); });
    // The file and the system's reason follow the message.
    ::_exit(message == "Failed to Save Stream (Base\\Words.Dat: " + std::string(std::strerror(EFBIG)) + ")" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no \"Failed to Save Stream (Base\\Words.Dat: File too large)\"";
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), old_content);
  EXPECT_EQ(folder_.List("Base"), (std::set<std::string>{"Words.Dat"}));
#endif
}

TEST(LineStoreOnProcTest, ReadFailureAfterOpeningFailsToLoad) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc here";
  auto files = MakeDiskFileSystem("/proc/self");
  LineStore store(files.get());
  store.Add("kept");
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile("mem"); }), "Failed to Load Stream");
  EXPECT_EQ(store.Lines(), (Lines{"kept"}));
}

}  // namespace
}  // namespace besedka
