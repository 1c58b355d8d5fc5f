// Tests of the conversions between UTF-8 and Windows' UTF-16, and of the
// quoting of command-line words.
#include "text/wide_text.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace besedka {
namespace {

TEST(WideTextTest, RoundTripsWellFormedText) {
  for (const std::string& text : std::vector<std::string>{
           "", "Base\\Words.Dat", "Привет, ёлка!", "emoji 😀 и ё", std::string("nul\0inside", 10)}) {
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text) << text;
  }
  EXPECT_EQ(Utf8ToWide("Жё😀"), std::wstring(L"\u0416\u0451\xD83D\xDE00"));
}

TEST(WideTextTest, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), std::wstring(L"a\uFFFDb"));
  EXPECT_EQ(WideToUtf8(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
}

TEST(WideTextTest, Windows1251TextReadsAsItWasWritten) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  const std::wstring wide = Cp1251ToWide(every_byte);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[0xE0], L'\u0430');
  EXPECT_EQ(WideToCp1251(wide), every_byte);
  EXPECT_EQ(WideToCp1251(L"a\U0001F600b"), "a?b");
}

TEST(WideTextTest, PathsAreUtf8) {
  EXPECT_EQ(Utf8ToPath("База\\Слова.Dat").native(), std::wstring(L"База\\Слова.Dat"));
  EXPECT_EQ(PathToUtf8(std::filesystem::path(L"C:\\Беседка\\Base")), "C:\\Беседка\\Base");
}

// What a started program gets back from the quoted words, as the system
// parses its command line.
std::vector<std::wstring> Parsed(const std::vector<std::wstring>& words) {
  std::wstring command_line = L"program.exe";
  for (const std::wstring& word : words) command_line += L" " + QuotedCommandLineWord(word);
  int count = 0;
  LPWSTR* parsed = CommandLineToArgvW(command_line.c_str(), &count);
  std::vector<std::wstring> result(parsed + 1, parsed + count);
  LocalFree(parsed);
  return result;
}

TEST(WideTextTest, QuotedWordsReachTheProgramExactly) {
  const std::vector<std::wstring> words = {
      L"plain",          L"two words",     L"",         L"\"quoted\"",
      L"a\\b",           L"trailing\\",    L"C:\\Program Files\\",
      L"\\\"",           L"\\\\\"x\\\\",   L"Сказать «привет»",
  };
  EXPECT_EQ(Parsed(words), words);
}

}  // namespace
}  // namespace besedka
