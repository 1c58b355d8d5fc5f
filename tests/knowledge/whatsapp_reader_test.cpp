// Tests of reading WhatsApp's exported chats: the Android and iPhone
// exports, the head of each line, what each message is, and how messages
// make utterances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge/conversation_builder.h"
#include "knowledge/readers.h"
#include "knowledge/whatsapp_lines.h"
#include "knowledge_test_support.h"

namespace besedka::knowledge::test {
namespace {

TEST(WhatsAppReaderTest, AndroidExport) {
  const TeachingSource source = SourceOf(Fixture("whatsapp_android.txt"));
  EXPECT_EQ(source.kind, SourceKind::kWhatsApp);
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля", "Саша", "Петя"}));
  EXPECT_EQ(
      PairsOf(source),
      (Pairs{
          // A line without date and sender belongs to the message above.
          {"Привет, ты уже дома после работы?",
           "Да, только что пришёл. Устал ужасно, весь день на ногах"},
          // The same person's photo after their text ends nothing:
          // what comes next answers the text.
          {"Да, только что пришёл. Устал ужасно, весь день на ногах", "Что будешь делать вечером?"},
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

TEST(WhatsAppReaderTest, AGroupWithItsNoticesPollsPhotosAndEdits) {
  const TeachingSource source = SourceOf(Fixture("whatsapp_group.txt"));
  EXPECT_EQ(source.kind, SourceKind::kWhatsApp);
  // The renaming to "Дача: лето 2027" is a notice, not a fourth person.
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля", "Саша", "Петя"}));
  EXPECT_EQ(source.messages, 15u);
  EXPECT_EQ(PairsOf(source),
            (Pairs{
                // The edit note goes.
                {"Когда поедем открывать сезон на даче?", "Давайте в субботу, с утра пораньше"},
                // The poll teaches nothing, and what follows it answers nothing;
                // Оля's photo after her text ends nothing.
                {"Смотри, что я нашла на балконе прошлым летом", "Ого, это же наш старый самовар!"},
                // Only the caption of a photo is taught.
                {"Ого, это же наш старый самовар!", "Вот так он выглядел раньше, до ремонта"},
                // Оля's bare link joins nothing: her text answers what came before it.
                {"Вот так он выглядел раньше, до ремонта", "Надо его почистить к приезду гостей"},
                {"Надо его почистить к приезду гостей", "Почистим, у меня есть средство для меди"},
                // Саша's message five hours later answers nothing.
            }));
  EXPECT_EQ(Passed(source.passed_over, PassReason::kServiceMessage), 4u);
  EXPECT_EQ(Passed(source.passed_over, PassReason::kNoText), 3u);  // the poll, the photo, the link
}

// A message without text right after the same person's text ends nothing:
// the other person's answer answers the text.
TEST(WhatsAppReaderTest, AMessageWithoutTextAfterTheSamePersonsTextEndsNothing) {
  for (const char* between : {"<Без медиафайлов>", "<Media omitted>", "Это сообщение удалено",
                              "\u200eimage omitted", "\u200eстикер отсутствует",
                              "STK-20240312-WA0001.webp (файл добавлен)",
                              "https://example.org/samovar"}) {
    const std::string chat =
        std::string("[12.03.2024, 21:15:00] Оля: Смотри, что я нашла на балконе\n") +
        "[12.03.2024, 21:15:02] Оля: " + between + "\n" +
        "[12.03.2024, 21:15:30] Саша: Ого, это же наш старый самовар!\n";
    EXPECT_EQ(PairsOf(SourceOf(chat)),
              (Pairs{{"Смотри, что я нашла на балконе", "Ого, это же наш старый самовар!"}}))
        << between;
  }
}

TEST(WhatsAppReaderTest, EveryWordingOfTheEditNoteGoes) {
  for (const char* note :
       {"<Это сообщение было изменено>", "<Это сообщение изменено>", "<Сообщение было изменено>",
        "<Сообщение изменено>", "<Изменено>", "<This message was edited>", "<Edited>"}) {
    const std::string chat =
        std::string("12.03.2024, 21:15 - Оля: Что будешь делать вечером дома?\n") +
        "12.03.2024, 21:16 - Саша: Посмотрю фильм и спать \u200e" + note + "\n" +
        "12.03.2024, 21:16 - Саша: " + note + "\n" +
        "12.03.2024, 21:17 - Оля: Хорошего вечера, отдыхай\n";
    // The note alone is a message without text: it is not taught, nor does
    // it end Саша's utterance.
    EXPECT_EQ(PairsOf(SourceOf(chat)),
              (Pairs{{"Что будешь делать вечером дома?", "Посмотрю фильм и спать"},
                     {"Посмотрю фильм и спать", "Хорошего вечера, отдыхай"}}))
        << note;
  }
}

TEST(WhatsAppReaderTest, PollsTeachNothingInEitherLanguage) {
  for (const char* poll :
       {"ОПРОС:\nКогда едем?\nВАРИАНТ: В субботу (2 голоса)\nВАРИАНТ: В воскресенье (0 голосов)",
        "POLL:\nКогда едем?\nOPTION: В субботу (2 votes)\nOPTION: В воскресенье (0 votes)"}) {
    const std::string chat = std::string("12.03.2024, 21:15 - Оля: ") + poll + "\n" +
                             "12.03.2024, 21:16 - Саша: Я за субботу, в воскресенье работаю\n";
    const TeachingSource source = SourceOf(chat);
    EXPECT_EQ(PairsOf(source), Pairs{}) << poll;
    EXPECT_EQ(Passed(source.passed_over, PassReason::kNoText), 1u) << poll;
  }
  // A message that only starts so is text.
  EXPECT_EQ(PairsOf(SourceOf("12.03.2024, 21:15 - Оля: ОПРОС:\nКто идёт в кино сегодня?\n"
                             "12.03.2024, 21:16 - Саша: Я иду, возьми мне билет\n")),
            (Pairs{{"ОПРОС: Кто идёт в кино сегодня?", "Я иду, возьми мне билет"}}));
}

TEST(WhatsAppReaderTest, HeaderVariants) {
  struct Case {
    const char* line;
    int seconds_of_day;  // -1: no header
    const char* sender;  // "": a system line
    const char* text;
  };
  constexpr int kH = 3600, kM = 60;
  const Case cases[] = {
      {"12.03.2024, 21:15 - Оля: текст", 21 * kH + 15 * kM, "Оля", "текст"},
      {"12.03.24, 21:15 - Оля: текст", 21 * kH + 15 * kM, "Оля", "текст"},
      {"12/03/2024, 21:15 - Оля Петрова: текст: с двоеточием", 21 * kH + 15 * kM, "Оля Петрова",
       "текст: с двоеточием"},
      {"3/12/24, 9:15 PM - Olya: text", 21 * kH + 15 * kM, "Olya", "text"},
      {"3/12/24, 12:05 PM - Olya: noon", 12 * kH + 5 * kM, "Olya", "noon"},
      {"3/12/24, 12:30 AM - Olya: night", 30 * kM, "Olya", "night"},
      {"3/12/24, 9:15\u202fpm - Olya: text", 21 * kH + 15 * kM, "Olya", "text"},
      {"2024-03-12 21:15 - Оля: текст", 21 * kH + 15 * kM, "Оля", "текст"},
      {"[12.03.2024, 21:15:07] Оля: текст", 21 * kH + 15 * kM + 7, "Оля", "текст"},
      {"\u200e[12.03.24, 9:15:07 AM] Оля: текст", 9 * kH + 15 * kM + 7, "Оля", "текст"},
      {"12.03.2024 21:15 – Оля: текст", 21 * kH + 15 * kM, "Оля", "текст"},
      {"12.03.2024, 21:15 - Оля: ", 21 * kH + 15 * kM, "Оля", ""},
      {"12.03.2024, 21:15 - Оля \"Солнце\": текст", 21 * kH + 15 * kM, "Оля \"Солнце\"", "текст"},
      // System lines: no ": ", or one inside the quotation marks of a name.
      {"12.03.2024, 21:15 - Оля добавил(а) Петю", 21 * kH + 15 * kM, "", "Оля добавил(а) Петю"},
      {"12.03.2024, 21:15 - Вы изменили название группы с \"Дача 2027\" на \"Дача: лето 2027\"",
       21 * kH + 15 * kM, "", "Вы изменили название группы с \"Дача 2027\" на \"Дача: лето 2027\""},
      {"12.03.2024, 21:15 - Оля изменил(а) тему группы на «Дача: лето»", 21 * kH + 15 * kM, "",
       "Оля изменил(а) тему группы на «Дача: лето»"},
      {"3/12/24, 9:15 PM - Olya changed the subject to “Trip: summer”", 21 * kH + 15 * kM, "",
       "Olya changed the subject to “Trip: summer”"},
      // Not a message's first line.
      {"12.03.2024 - Оля: текст", -1, "", ""},
      {"Встретимся 12.03.2024, в 21:15", -1, "", ""},
      {"[12.03.2024, 21:15:07 Оля: текст", -1, "", ""},
      {"12.03.2024, 25:15 - Оля: текст", -1, "", ""},
  };
  for (const Case& c : cases) {
    WhatsAppHeader header;
    const bool parsed = ParseWhatsAppHeader(c.line, &header);
    EXPECT_EQ(parsed, c.seconds_of_day >= 0) << c.line;
    EXPECT_EQ(IsWhatsAppLine(c.line), parsed) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(header.seconds_of_day, c.seconds_of_day) << c.line;
    EXPECT_EQ(header.sender, c.sender) << c.line;
    EXPECT_EQ(header.system, std::string_view(c.sender).empty()) << c.line;
    EXPECT_EQ(header.text, c.text) << c.line;
  }
}

WhatsAppHeader HeaderOf(const char* line) {
  WhatsAppHeader header;
  EXPECT_TRUE(ParseWhatsAppHeader(line, &header)) << line;
  return header;
}

TEST(WhatsAppReaderTest, DatesAreReadInTheOrderTheFileWritesThem) {
  // Across midnight, twenty minutes, whether the day or the month comes
  // first, and in a year-first date.
  const std::pair<const char*, const char*> midnights[] = {
      {"12.03.2024, 23:50 - Оля: а", "13.03.2024, 00:10 - Оля: б"},
      {"3/12/24, 11:50 PM - Olya: a", "3/13/24, 12:10 AM - Olya: b"},
      {"03/04/2024, 23:50 - Оля: а", "04/04/2024, 00:10 - Оля: б"},
      {"03/04/2024, 23:50 - Оля: а", "03/05/2024, 00:10 - Оля: б"},
      {"31.03.2024, 23:50 - Оля: а", "01.04.2024, 00:10 - Оля: б"},
      {"2024-03-31 23:50 - Оля: а", "2024-04-01 00:10 - Оля: б"},
  };
  for (const auto& [before, after] : midnights) {
    EXPECT_EQ(SecondsBetween(HeaderOf(before), HeaderOf(after)), 20 * 60)
        << before << " / " << after;
  }
  EXPECT_EQ(SecondsBetween(HeaderOf("13.03.2024, 00:10 - Оля: б"),
                           HeaderOf("12.03.2024, 23:50 - Оля: а")),
            kUnknownTime);
  // A day later is a new conversation.
  const std::string chat =
      "12.03.2024, 23:50 - Оля: Ты не видела мои ключи от дачи?\n"
      "13.03.2024, 23:50 - Саша: Они лежат на полке в прихожей\n";
  EXPECT_EQ(PairsOf(SourceOf(chat)), Pairs{});
}

}  // namespace
}  // namespace besedka::knowledge::test
