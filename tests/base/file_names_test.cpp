// Tests that the program's file names find their files on disk whatever the
// letter case and the separator.
#include "base/file_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "temp_folder.h"

namespace besedka {
namespace {

using test_support::TempFolder;

TEST(SameNameIgnoringCaseTest, FoldsLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Words.Dat", "words.dat", true},
      {"WORDS.DAT", "Words.Dat", true},
      {"Words.Dat", "Words.Da", false},
      {"Words.Dat", "Words_Dat", false},
      {"База", "БАЗА", true},    // UTF-8 names fold beyond ASCII
      {"ёлка", "ЁЛКА", true},
      {"База", "Баз", false},
      {"\xFF" "A", "\xFF" "a", true},  // not UTF-8: ASCII letters still fold
      {"\xC1", "\xE1", false},         // ... but no other byte does
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(SameFileNameTest, ComponentsCompareIgnoringCaseWithEitherSeparator) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } kCases[] = {
      {"Base\\Words.dat", "Base\\Words.Dat", true},
      {"Base\\Words.Dat", "base/WORDS.DAT", true},
      {"База/Слова", "БАЗА\\слова", true},
      {"Base\\Words.Dat", "Base\\W1.Dat", false},
      {"Base\\Words.Dat", "Words.Dat", false},
      {"Base\\Words.Dat", "Base\\\\Words.Dat", false},
      {"Base\\Words.Dat", "Base\\Words.Dat\\", false},
      {"BaseWords.Dat", "Base\\Words.Dat", false},
      {"", "", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SameFileName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFileName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// Through the disk file system, on every system: on Windows the file
// systems ignore case themselves, elsewhere the names are resolved.
TEST(DiskFileNamesTest, FindFilesIgnoringCaseWithEitherSeparator) {
  TempFolder folder;
  folder.Write("base/words.dat", "words");
  folder.Write("БАЗА/Слова.txt", "слова");
  auto files = MakeDiskFileSystem(folder.path());
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"Base\\Words.Dat", "words"},
      {"BASE/WORDS.DAT", "words"},
      {"база\\слова.TXT", "слова"},
      {"БАЗА/СЛОВА.txt", "слова"},
  };
  for (const auto& c : cases) {
    std::string read;
    EXPECT_EQ(files->ReadFile(c.name, &read), ReadStatus::kOk) << c.name;
    EXPECT_EQ(read, c.content) << c.name;
  }
}

// What a name resolves to, relative to the folder of the files on disk.
class ResolveFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' file systems ignore case themselves: names are only joined";
#endif
  }

  std::string Resolve(std::string_view name) {
    return ResolveFileName(folder_.path(), name)
        .lexically_relative(folder_.path())
        .generic_string();
  }

  TempFolder folder_;
};

TEST_F(ResolveFileNameTest, FindsFilesIgnoringCaseWithEitherSeparator) {
  folder_.Write("base/words.dat", "");
  folder_.Write("base/W1.DAT", "");
  folder_.Write("БАЗА/Слова.txt", "");
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {"Base\\Words.Dat", "base/words.dat"},
      {"Base/Words.dat", "base/words.dat"},
      {"BASE\\\\WORDS.DAT", "base/words.dat"},  // empty components are skipped
      {"Base\\w1.dat", "base/W1.DAT"},
      {"база/слова.TXT", "БАЗА/Слова.txt"},
      {"Base\\New.Dat", "base/New.Dat"},      // a new file keeps its spelling
      {"Nowhere\\Base\\Words.Dat", "Nowhere/Base/Words.Dat"},
      {"Base\\..\\base\\.\\WORDS.DAT", "base/../base/./words.dat"},
      {"base", "base"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.name), c.found) << c.name;
  }
}

TEST_F(ResolveFileNameTest, ExactSpellingWinsOverOtherCases) {
  folder_.Write("Base/Words.Dat", "exact");
  folder_.Write("Base/WORDS.DAT", "");
  folder_.Write("base/Words.Dat", "");
  folder_.Write("BASE/Words.Dat", "");
  EXPECT_EQ(Resolve("Base\\Words.Dat"), "Base/Words.Dat");
  EXPECT_EQ(Resolve("base\\Words.Dat"), "base/Words.Dat");
  EXPECT_EQ(Resolve("Base\\WORDS.DAT"), "Base/WORDS.DAT");
}

TEST_F(ResolveFileNameTest, WithoutExactSpellingTheFirstInByteOrderWins) {
  folder_.Write("base/words.dat", "");
  folder_.Write("base/WORDS.DAT", "");
  folder_.Write("base/Words.dat", "");
  folder_.MakeFolder("BASE");
  // "BASE" < "base" and "WORDS.DAT" < "Words.dat" < "words.dat" byte by byte.
  EXPECT_EQ(Resolve("Base\\Words.Dat"), "BASE/Words.Dat");
  EXPECT_EQ(Resolve("base\\wORDS.dAT"), "base/WORDS.DAT");
}

TEST_F(ResolveFileNameTest, AbsoluteNamesAreResolvedFromTheRoot) {
  folder_.Write("Base/Words.Dat", "");
  std::string upper = (folder_.path() / "BASE" / "WORDS.DAT").string();
  EXPECT_EQ(ResolveFileName("/unused", upper), folder_.path() / "Base" / "Words.Dat");
}

TEST_F(ResolveFileNameTest, EmptyWorkingDirectoryMeansTheCurrentOne) {
  EXPECT_EQ(ResolveFileName("", "Nowhere\\File.Dat"), std::filesystem::path("Nowhere/File.Dat"));
}

}  // namespace
}  // namespace besedka
