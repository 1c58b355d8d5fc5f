// Tests of reading each kind of file: the kind told from the content, the
// pairs each holds, the people it names, what is passed over and why, and
// the errors that name where a file goes wrong.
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

std::vector<std::string> SpeakerNames(const TeachingSource& source) {
  std::vector<std::string> names;
  for (const SourceSpeaker& speaker : source.speakers) names.push_back(speaker.name);
  return names;
}

TEST(TelegramReaderTest, SingleChatInTheShapesRealExportsHave) {
  const TeachingSource source = SourceOf(Fixture("telegram_chat.json"), "result.json");
  EXPECT_EQ(source.kind, SourceKind::kTelegram);
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля Петрова", "Саша"}));
  EXPECT_EQ(source.speakers[0].id, "user111");
  EXPECT_EQ(source.messages, 10u);
  EXPECT_EQ(PairsOf(source),
            (Pairs{
                // A list of text parts, bold and a link among them.
                {"Привет! Ты видел, какой сегодня закат?",
                 "Видел, очень красивый! Вот фото: https://example.org/sunset"},
                // Two messages of one person within two minutes are one
                // utterance; the edited one counts as edited.
                {"Пойдём завтра гулять в парк?",
                 "Давай, только после обеда. утром у меня английский"},
                // A reply to a message far above answers that one.
                {"Привет! Ты видел, какой сегодня закат?", "@olya да, закат был просто огонь"},
            }));
  EXPECT_EQ(Passed(source.passed_over, PassReason::kServiceMessage), 1u);
  EXPECT_EQ(Passed(source.passed_over, PassReason::kNoText), 1u);  // the sticker
  EXPECT_EQ(Passed(source.passed_over, PassReason::kForwarded), 1u);
}

TEST(TelegramReaderTest, AccountExportTeachesEveryChatApart) {
  const TeachingSource source = SourceOf(Fixture("telegram_account.json"));
  EXPECT_EQ(source.kind, SourceKind::kTelegram);
  // The first message of the second chat answers nothing of the first chat.
  EXPECT_EQ(PairsOf(source), (Pairs{
                                 {"Ты уже купил билеты на поезд?", "Купил, едем в пятницу вечером"},
                                 {"Ты не забыл поздравить бабушку?", "Нет, позвонил ей ещё утром"},
                             }));
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля Петрова", "Саша", "Мама"}));
  EXPECT_EQ(source.speakers[1].messages, 2u);  // one person across chats
}

TEST(TelegramReaderTest, BrokenJsonIsAnErrorThatSaysWhere) {
  const std::string chat = Fixture("telegram_chat.json");
  struct Case {
    std::string content;
    std::string error;
  };
  const Case cases[] = {
      {chat.substr(0, chat.find("\"id\": 105")),
       "result.json: line 65: the JSON ends before it is complete (is the file cut short?)"},
      {"{\n \"messages\": [\n  {\"id\": 1,, \"type\": \"message\"}\n ]\n}",
       "result.json: line 3: the JSON is broken: Missing a name for object member."},
      {"{\"name\": \"not an export\", \"list\": [1, 2]}",
       "result.json: it is JSON, but not a Telegram Desktop export: there is no \"messages\" "
       "list of a chat nor a \"chats\" list"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadContent(c.content, "result.json");
    EXPECT_EQ(result.status, RunStatus::kFailed);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(WhatsAppReaderTest, AndroidExport) {
  const TeachingSource source = SourceOf(Fixture("whatsapp_android.txt"));
  EXPECT_EQ(source.kind, SourceKind::kWhatsApp);
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля", "Саша", "Петя"}));
  EXPECT_EQ(PairsOf(source),
            (Pairs{
                // A line without date and sender belongs to the message above.
                {"Привет, ты уже дома после работы?",
                 "Да, только что пришёл. Устал ужасно, весь день на ногах"},
                // The same person's photo after their text ends nothing:
                // what comes next answers the text.
                {"Да, только что пришёл. Устал ужасно, весь день на ногах",
                 "Что будешь делать вечером?"},
                // The note of an edited message goes.
                {"Что будешь делать вечером?", "Посмотрю фильм и спать"},
                {"Всем привет, о чём болтаете?", "Да так, о планах на вечер"},
            }));
  EXPECT_EQ(Passed(source.passed_over, PassReason::kServiceMessage), 2u);
  EXPECT_EQ(Passed(source.passed_over, PassReason::kNoText), 1u);
  EXPECT_EQ(Passed(source.passed_over, PassReason::kDeleted), 1u);
}

TEST(WhatsAppReaderTest, IPhoneExportWithMarksSecondsAndTwelveHourTimes) {
  const TeachingSource source = SourceOf(Fixture("whatsapp_ios.txt"));
  EXPECT_EQ(source.kind, SourceKind::kWhatsApp);
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Olya", "Sasha"}));
  // A person's photo before their text leaves the text the answer to what
  // came before the photo.
  EXPECT_EQ(PairsOf(source),
            (Pairs{
                {"Ты завтра придёшь на день рождения?", "Конечно приду, подарок уже купил"},
                {"Конечно приду, подарок уже купил", "А что ты купил, если не секрет?"},
                {"А что ты купил, если не секрет?", "Книгу про путешествия по Сибири"},
            }));
  EXPECT_EQ(Passed(source.passed_over, PassReason::kServiceMessage), 1u);
  EXPECT_EQ(Passed(source.passed_over, PassReason::kNoText), 2u);
}

TEST(WhatsAppReaderTest, HeaderVariants) {
  struct Case {
    const char* line;
    bool message;
  };
  const Case cases[] = {
      {"12.03.2024, 21:15 - Оля: текст", true},
      {"12.03.24, 21:15 - Оля: текст", true},
      {"12/03/2024, 21:15 - Оля: текст", true},
      {"3/12/24, 9:15 PM - Olya: text", true},
      {"3/12/24, 9:15\u202fpm - Olya: text", true},
      {"2024-03-12 21:15 - Оля: текст", true},
      {"[12.03.2024, 21:15:07] Оля: текст", true},
      {"\u200e[12.03.24, 9:15:07 AM] Оля: текст", true},
      {"12.03.2024 21:15 – Оля: текст", true},
      {"12.03.2024, 21:15 - Оля добавил(а) Петю", true},  // a system line
      {"12.03.2024 - Оля: текст", false},
      {"Встретимся 12.03.2024, в 21:15", false},
      {"[12.03.2024, 21:15:07 Оля: текст", false},
      {"12.03.2024, 25:15 - Оля: текст", false},
  };
  for (const Case& c : cases) {
    const TeachingSource source = SourceOf(std::string(c.line) + "\n");
    EXPECT_EQ(source.kind == SourceKind::kWhatsApp, c.message) << c.line;
  }
}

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

TEST(DialogueReaderTest, EachLineAnswersTheOneBeforeUntilABlankLine) {
  const TeachingSource source = SourceOf("Первая реплика диалога\nВторая реплика\n \t\nТретья\nЧетвёртая\n"
                                 "Пятая\n");
  EXPECT_EQ(PairsOf(source), (Pairs{{"Первая реплика диалога", "Вторая реплика"},
                                    {"Третья", "Четвёртая"},
                                    {"Четвёртая", "Пятая"}}));
  EXPECT_EQ(source.messages, 5u);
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
