// Tests of reading plain dialogues and besedka's log, and of telling a
// file's kind from its content (the chat exports have tests of their own).
#include <gtest/gtest.h>

#include <string>

#include "cp1251_literals.h"
#include "knowledge_test_support.h"
#include "rich_text_of.h"
#include "text/text_encodings.h"

namespace besedka::knowledge::test {
namespace {

using besedka::test_support::RichTextOf;
using besedka::test_support::W;

// The same dialogue in every encoding the program reads.
TEST(DialogueReaderTest, EveryEncodingGivesTheSamePairs) {
  const std::vector<std::string> lines = {"Привет, как дела у тебя сегодня?",
                                          "Нормально, вот чай пью с вареньем.",
                                          "", "А ты где был вчера вечером?",
                                          "Дома сидел, книжку читал."};
  std::string utf8, crlf_cp1251, utf16le, utf16be;
  for (const std::string& line : lines) {
    utf8 += line + "\n";
    crlf_cp1251 += Utf8ToCp1251(line) + "\r\n";
  }
  // UTF-16 by hand: every line's code points, BMP only here.
  const auto utf16 = [&](bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    std::string_view rest = utf8;
    while (!rest.empty()) {
      const Utf8Character c = DecodeUtf8Character(rest);
      rest.remove_prefix(c.length);
      const char high = static_cast<char>(c.code_point >> 8);
      const char low = static_cast<char>(c.code_point & 0xFF);
      out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
  };
  std::vector<std::string> cp1251_lines;
  for (const std::string& line : lines) cp1251_lines.push_back(Utf8ToCp1251(line));
  const Pairs expected = {
      {"Привет, как дела у тебя сегодня?", "Нормально, вот чай пью с вареньем."},
      {"А ты где был вчера вечером?", "Дома сидел, книжку читал."},
  };
  const std::pair<const char*, std::string> forms[] = {
      {"UTF-8", utf8},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
      {"Windows-1251, CR LF", crlf_cp1251},
      {"UTF-16 little-endian", utf16(true)},
      {"UTF-16 big-endian", utf16(false)},
      {"Rich Text", RichTextOf(cp1251_lines)},
  };
  for (const auto& [form, content] : forms) {
    const TeachingSource source = SourceOf(content);
    EXPECT_EQ(source.kind, SourceKind::kDialogue) << form;
    EXPECT_EQ(PairsOf(source), expected) << form;
    EXPECT_TRUE(source.speakers.empty()) << form;
  }
}

// Rich Text cut short (a copy that stopped, a download that broke off)
// could end in the middle of a word; its groups never close, so it is
// refused as a cut JSON is, naming the file, and nothing of it is taught.
TEST(DialogueReaderTest, CutRichTextIsAnErrorThatNamesTheFile) {
  const std::string whole = RichTextOf({Utf8ToCp1251("Как прошёл твой день?"),
                                        Utf8ToCp1251("Папа сегодня купил машину")});
  ASSERT_EQ(PairsOf(SourceOf(whole)).size(), 1u);
  const std::size_t in_last_word = whole.rfind("\\par") - 6;
  const std::pair<const char*, std::size_t> cuts[] = {
      {"in the middle of the last word", in_last_word},
      {"after the last paragraph", whole.rfind("}")},
      {"after the first paragraph", whole.find("\\par") + 4},
  };
  for (const auto& [where, size] : cuts) {
    const ReadResult result = ReadContent(whole.substr(0, size), "dialogue.rtf");
    EXPECT_EQ(result.status, RunStatus::kFailed) << where;
    EXPECT_EQ(result.error,
              "dialogue.rtf: the Rich Text ends before it is complete (is the file cut short?)")
        << where;
    EXPECT_TRUE(result.source.utterances.empty()) << where;
  }
}

TEST(DialogueReaderTest, EachLineAnswersTheOneBeforeUntilABlankLine) {
  const TeachingSource source = SourceOf("Первая реплика диалога\nВторая реплика\n \t\nТретья\nЧетвёртая\n"
                                 "Пятая\n");
  EXPECT_EQ(PairsOf(source), (Pairs{{"Первая реплика диалога", "Вторая реплика"},
                                    {"Третья", "Четвёртая"},
                                    {"Четвёртая", "Пятая"}}));
  EXPECT_EQ(source.messages, 5u);
}

TEST(DialogueReaderTest, ALongLineIsReadOnlyAsFarAsItCanMatter) {
  std::string long_line;
  while (long_line.size() < 3 * InputBytes::kBlockSize) long_line += "слово ";
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string content = std::string("Привет, как дела у тебя сегодня?") + end + long_line +
                                end + "Это была очень длинная строка" + end +
                                "Да, её никто не дочитает" + end;
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    ExpectCutAndReadOn(SourceOf(content), 1,
                       {"Это была очень длинная строка", "Да, её никто не дочитает"});
  }
}

TEST(LogReaderTest, ThePersonsAnswerIsTaughtUnderTheProgramsLine) {
  const std::vector<std::string> log = W({
      "",
      std::string(80, '-'),
      std::string(22, ' ') + std::string(30, '_'),
      std::string(22, ' ') + "Дата - 13.12.2024   |   Время -9:05:07",
      std::string(22, ' ') + std::string(30, '~'),
      "//Загружено фраз выученных программой: 104",
      "USER:     Привет.",
      "CPU:     Привет! Как у тебя дела?",
      "USER:     Хорошо, сижу дома.",
      "CPU:     Понятно.",
      std::string(53, '='),
      "",
      std::string(80, '-'),
      "//Загружено фраз выученных программой: 105",
      "USER:     Ещё раз привет.",
      "CPU:     Чем займёмся?",
      std::string(53, '='),
  });
  const TeachingSource source = SourceOf(RichTextOf(log), "Log.Tovrel");
  EXPECT_EQ(source.kind, SourceKind::kConversationLog);
  // The program's own replies are not taught again, and a block's last
  // reply is answered by nothing of the next block.
  EXPECT_EQ(PairsOf(source), (Pairs{{"Привет! Как у тебя дела?", "Хорошо, сижу дома."}}));
  EXPECT_TRUE(source.speakers.empty());
}

TEST(RecognitionTest, NotTextIsAnError) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(64, '\x01');
  std::string late_nul = "Привет, как дела?\n" + std::string(100000, 'a');
  late_nul += '\0';
  const std::string controls(200, '\x02');
  for (const std::string& content : {png, late_nul, controls}) {
    const ReadResult result = ReadContent(content, "picture.png");
    EXPECT_EQ(result.status, RunStatus::kFailed);
    EXPECT_EQ(result.error.rfind("picture.png: it holds ", 0), 0u) << result.error;
  }
}

}  // namespace
}  // namespace besedka::knowledge::test
