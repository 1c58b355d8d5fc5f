// Tests of reading a file's content in the form it was saved in: Rich Text,
// Windows-1251, UTF-8 with and without its mark, UTF-16; whole and cut
// anywhere. Windows-1251 must never be taken for UTF-8.
#include "base/content_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/generated_base.h"
#include "text/cp1251.h"
#include "base/plain_text.h"
#include "cp1251_literals.h"

namespace besedka {
namespace {

using test_support::operator""_w;
using test_support::W;
using Lines = std::vector<std::string>;

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The lines read when the content comes in pieces cut at the given offsets.
Lines ReadAtCuts(std::string_view content, const std::vector<std::size_t>& cuts) {
  ContentLineCollector collector;
  ContentReader reader(collector);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    reader.Write(content.substr(from, cut - from));
    from = cut;
  }
  reader.Write(content.substr(from));
  reader.Finish();
  return collector.lines;
}

// The content read whole, cut in two at every offset, and a byte at a time.
void ExpectLines(std::string_view content, const Lines& expected, const std::string& name) {
  EXPECT_EQ(ReadContentLines(content), expected) << name;
  for (std::size_t cut = 0; cut <= content.size(); ++cut) {
    const Lines lines = ReadAtCuts(content, {cut});
    if (lines != expected) {
      ADD_FAILURE() << name << " cut at " << cut << ": " << ::testing::PrintToString(lines);
      return;
    }
  }
  std::vector<std::size_t> every_byte;
  for (std::size_t cut = 1; cut < content.size(); ++cut) every_byte.push_back(cut);
  EXPECT_EQ(ReadAtCuts(content, every_byte), expected) << name << " byte by byte";
}

std::filesystem::path FixtureDir() {
  return std::filesystem::path(BESEDKA_SOURCE_DIR) / "tests" / "base" / "fixtures" / "text";
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".txt" && file.find(".expected.") == std::string::npos) {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of NAME.expected.txt, UTF-8, in Windows-1251.
Lines ExpectedLines(const std::string& name) {
  const std::string utf8 = ReadWhole(FixtureDir() / (name + ".expected.txt"));
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = utf8.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(Utf8ToCp1251(std::string_view(utf8).substr(start, end - start)));
  }
  return lines;
}

class EditorFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EditorFileTest, ReadsTheExpectedLines) {
  const std::string content = ReadWhole(FixtureDir() / (GetParam() + ".txt"));
  ASSERT_FALSE(content.empty());
  ExpectLines(content, ExpectedLines(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorFileTest, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(EditorFileListTest, EveryEditorHasAFixture) {
  const std::vector<std::string> names = FixtureNames();
  for (const char* name : {"notepad_utf8", "notepad_utf8_mark", "notepad_unicode", "notepad_unicode_big_endian",
                           "gedit", "libreoffice_utf8", "windows_1251"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST(ContentReaderTest, MarksAndTheirEdges) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string content;
    Lines expected;
  } cases[] = {
      {"Rich Text after the UTF-8 mark", "\xEF\xBB\xBF{\\rtf1\\ansi\\ansicpg1251 \\'cf\\par x}", {"\xCF", "x"}},
      {"blanks between the mark and Rich Text", "\xEF\xBB\xBF \r\n{\\rtf1 a}", {"a"}},
      {"Rich Text without a mark", "{\\rtf1 a\\par b}", {"a", "b"}},
      {"the UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"a UTF-16 mark alone", "\xFF\xFE", {}},
      {"the UTF-8 mark, cut", "\xEF\xBB", {"\xEF\xBB"}},
      {"marked UTF-8, broken sequences", "\xEF\xBB\xBF" "a\xD0" "b\xE2\x80\r\n\xF0\x9F\x98", {"a?b?", "?"}},
      {"marked UTF-8, a stray byte", "\xEF\xBB\xBF\xC3\xA9\xFF\xD0\x94", {"?\?\xC4"}},
      {"UTF-16 little-endian of odd length", "\xFF\xFE" "A\0B"s, {"A?"}},
      {"UTF-16 big-endian, every line end", "\xFE\xFF" "\0a\0\r\0\n\0b\0\n\0\r\0c\0\r"s, {"a", "b", "", "c"}},
      {"UTF-16 surrogates: a pair, a lone low, a lone high", "\xFF\xFE\x3D\xD8\x00\xDE" "a\0\x00\xDC" "b\0\x3D\xD8" "c\0"s,
       {"?a?b?c"}},
      {"UTF-16 high surrogate at the end", "\xFF\xFE" "a\0\x3D\xD8"s, {"a?"}},
      {"Rich Text after a UTF-16 mark is text", "\xFF\xFE{\0\\\0r\0t\0f\0}\0"s, {"{\\rtf}"}},
      {"unmarked UTF-8: one word", "\xD0\x94\xD0\xB0", {"Да"_w}},
      {"unmarked UTF-8: every line end", "\xD0\x94\xD0\xB0\n\xD0\x9D\xD0\xB5\xD1\x82\r\xD0\x9E\xD0\xBA\r\n\r\n",
       {"Да"_w, "Нет"_w, "Ок"_w, ""}},
      {"unmarked UTF-8: characters Windows-1251 lacks", "\xE6\x97\xA5\xE6\x9C\xAC x", {"?? x"}},
      {"unmarked: one two-byte character is Windows-1251", "Caf\xC3\xA9\r\n", {"Caf\xC3\xA9"}},
      {"unmarked: two-byte characters apart", "\xC3\xA9 \xC3\xA9", {"\xC3\xA9 \xC3\xA9"}},
      {"unmarked: one three-byte character", "x\xE2\x80\x94y", {"x\xE2\x80\x94y"}},
      {"unmarked: valid, but cut at the end", "\xD0\x94\xD0\xB0\xD0", {"\xD0\x94\xD0\xB0\xD0"}},
      {"unmarked: valid until a stray byte", "\xD0\x94\xD0\xB0\r\n\xFF", {"\xD0\x94\xD0\xB0", "\xFF"}},
      {"unmarked: an overlong form", "\xD0\x94\xC0\x80", {"\xD0\x94\xC0\x80"}},
      {"unmarked: a surrogate", "\xD0\x94\xED\xA0\x80", {"\xD0\x94\xED\xA0\x80"}},
      {"ASCII only", "abc\r\n", {"abc"}},
      {"the first byte of a UTF-16 mark alone", "\xFF", {"\xFF"}},
      {"blanks only", " \r\n ", {" ", " "}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) ExpectLines(c.content, c.expected, c.name);
}

// Windows-1251 read as plain text: the bytes themselves, never taken for
// UTF-8.
void ExpectWindows1251(const std::string& content, const std::string& name) {
  const Lines raw = SplitPlainText(content);
  const Lines lines = ReadContentLines(content);
  if (lines != raw) ADD_FAILURE() << name << " was taken for UTF-8: " << ::testing::PrintToString(lines);
}

// In Windows-1251 an uppercase letter and one of Ё « » — № … (any byte
// 0x80-0xBF) make a valid two-byte UTF-8 character, and a lowercase letter
// with two of them a three-byte one. Alone, or between other text, each
// stays Windows-1251.
TEST(Windows1251Test, LettersBeforePunctuationStayWhatTheyAre) {
  for (int letter = 0xC0; letter <= 0xFF; ++letter) {
    for (int mark = 0x80; mark <= 0xBF; ++mark) {
      const std::string pair = {static_cast<char>(letter), static_cast<char>(mark)};
      for (const std::string& content : {pair, "a " + pair + " b\r\n", pair + "\r\n" + pair, "x" + pair}) {
        ExpectWindows1251(content, ::testing::PrintToString(content));
      }
      for (int second = 0x80; second <= 0xBF; ++second) {
        const std::string triple = pair + static_cast<char>(second);
        // "п»ї" at the very start is the UTF-8 mark, as every editor takes it.
        if (triple != "\xEF\xBB\xBF") ExpectWindows1251(triple, ::testing::PrintToString(triple));
        ExpectWindows1251("\"" + triple + "\" ok", ::testing::PrintToString(triple));
      }
    }
  }
}

TEST(Windows1251Test, RussianTextStaysWhatItIs) {
  const Lines phrases = W({"ВСЁ", "«НЕТ»", "Я — №1", "Я…", "и…»", "В «Б»", "ЁЖИК", "Т—34", "ЁЁ", "А?",
                           "КАК ДЕЛА?^Хорошо.;Отлично.;", "Ну и ну… «Привет» — сказал он. № 5"});
  for (const std::string& phrase : phrases) {
    ExpectWindows1251(phrase, Cp1251ToUtf8(phrase));
    ExpectWindows1251(phrase + "\r\n" + phrase + "\n", Cp1251ToUtf8(phrase));
  }

  // The starter base, the fuzzer's Windows-1251 seed, and the lines of
  // every Rich Text fixture kept as plain text.
  const std::filesystem::path source(BESEDKA_SOURCE_DIR);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(source / "data" / "Base")) {
    ExpectWindows1251(ReadWhole(entry.path()), entry.path().filename().string());
    ++files;
  }
  EXPECT_GE(files, 7);
  ExpectWindows1251(ReadWhole(source / "fuzz" / "seeds" / "fuzz_plain_text" / "cp1251_lines.txt"), "seed");
  for (const auto& entry : std::filesystem::directory_iterator(source / "tests" / "rich_text" / "fixtures")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".expected.txt")) ExpectWindows1251(Utf8ToCp1251(ReadWhole(entry.path())), name);
  }
}

// The bases the benchmarks generate: keys and replies made of real Russian
// phrases, each file kept as plain text.
TEST(Windows1251Test, GeneratedBasesStayWhatTheyAre) {
  const bench::BaseLines base = bench::GenerateLines(2000);
  for (const Lines* lines : {&base.words, &base.w1, &base.w2}) {
    ExpectWindows1251(test_support::CrLfLines(*lines), "generated base");
  }
}

}  // namespace
}  // namespace besedka
