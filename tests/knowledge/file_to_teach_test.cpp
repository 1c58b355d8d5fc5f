// Tests of opening a file to teach from by the path a person chose.
#include "knowledge/file_to_teach.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "temp_folder.h"

namespace besedka {
namespace {

using test_support::TempFolder;
using test_support::Utf8Of;

TEST(FileToTeachTest, OpensByUtf8PathAndTellsAFolderFromAMissingFile) {
  TempFolder folder;
  folder.Write("Чат с Олей.txt", "Привет!\nПривет, как дела?\n");
  folder.Write("Выгрузки/result.json", "{}");

  FileToTeach opened = OpenFileToTeach(Utf8Of(folder / "Чат с Олей.txt"));
  ASSERT_EQ(opened.status, FileToTeach::Status::kOpened);
  EXPECT_EQ(opened.size, 45u);
  const std::string content(std::istreambuf_iterator<char>(*opened.content), {});
  EXPECT_EQ(content, "Привет!\nПривет, как дела?\n");

  EXPECT_EQ(OpenFileToTeach(Utf8Of(folder / "Выгрузки")).status, FileToTeach::Status::kFolder);
  const FileToTeach missing = OpenFileToTeach(Utf8Of(folder / "нет такого.txt"));
  EXPECT_EQ(missing.status, FileToTeach::Status::kCannotOpen);
  EXPECT_EQ(missing.content, nullptr);
}

}  // namespace
}  // namespace besedka
