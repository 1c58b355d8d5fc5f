// Tests of reading Telegram Desktop's JSON export: chats and accounts in the
// shapes real exports have, what each message is, how messages make
// utterances, and the files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge/conversation_builder.h"
#include "knowledge/input_text.h"
#include "knowledge_test_support.h"

namespace besedka::knowledge::test {
namespace {

// One message of a small chat: who, how many seconds after the chat's
// first message, its text as JSON, and any more fields.
struct Message {
  int id;
  std::string from;
  std::int64_t seconds;
  std::string text;  // JSON: a string or a list of parts
  std::string more = "";
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A single chat's export. Without unixtime, the messages have only the
// date, as exports had before date_unixtime came.
std::string ChatOf(const std::vector<Message>& messages, bool unixtime = true) {
  std::string json =
      "{\n \"name\": \"Оля\",\n \"type\": \"personal_chat\",\n \"id\": 7,\n"
      " \"messages\": [";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    const std::int64_t at = 1710277200 + m.seconds;  // 2024-03-12T21:00:00
    const std::int64_t day = 12 + (21 * 3600 + m.seconds) / 86400;
    const std::int64_t second = (21 * 3600 + m.seconds) % 86400;
    char date[64];
    std::snprintf(date, sizeof date, "2024-03-%02lldT%02lld:%02lld:%02lld",
                  static_cast<long long>(day), static_cast<long long>(second / 3600),
                  static_cast<long long>(second / 60 % 60), static_cast<long long>(second % 60));
    json += i == 0 ? "\n  {" : ",\n  {";
    json +=
        "\"id\": " + std::to_string(m.id) + ", \"type\": \"message\", \"date\": \"" + date + "\", ";
    if (unixtime) json += "\"date_unixtime\": \"" + std::to_string(at) + "\", ";
    json += "\"from\": " + Quoted(m.from) + ", \"from_id\": " + Quoted("user" + m.from) + ", ";
    if (!m.more.empty()) json += m.more + ", ";
    json += "\"text\": " + m.text + "}";
  }
  return json + "\n ]\n}\n";
}

TEST(TelegramReaderTest, SingleChatInTheShapesRealExportsHave) {
  const TeachingSource source = SourceOf(Fixture("telegram_chat.json"), "result.json");
  EXPECT_EQ(source.kind, SourceKind::kTelegram);
  EXPECT_EQ(SpeakerNames(source), (std::vector<std::string>{"Оля Петрова", "Саша"}));
  EXPECT_EQ(source.speakers[0].id, "user111");
  EXPECT_EQ(source.messages, 10u);
  EXPECT_EQ(
      PairsOf(source),
      (Pairs{
          // A list of text parts, bold and a link among them.
          {"Привет! Ты видел, какой сегодня закат?",
           "Видел, очень красивый! Вот фото: https://example.org/sunset"},
          // Two messages of one person within two minutes are one
          // utterance; the edited one counts as edited.
          {"Пойдём завтра гулять в парк?", "Давай, только после обеда. утром у меня английский"},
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

TEST(TelegramReaderTest, WhatASenderMarksIsReadAsItSays) {
  const std::string question = Quoted("Ты уже купил билеты на поезд?");
  struct Case {
    const char* what;
    std::vector<Message> chat;
    Pairs pairs;
    PassReason passed = PassReason::kCount;
  };
  const Case cases[] = {
      {"saved from a channel: forwarded",
       {{1, "Оля", 0, question},
        {2, "Саша", 30, Quoted("Завтра солнечно, до плюс двенадцати градусов"),
         "\"saved_from\": \"Погода в Москве\""}},
       {},
       PassReason::kForwarded},
      {"a reply to another's message within two minutes of one's own: not joined",
       {{1, "Оля", 0, question},
        {2, "Саша", 10, Quoted("Купил, едем в пятницу вечером")},
        {3, "Саша", 20, Quoted("Поезд отходит в семь вечера"), "\"reply_to_message_id\": 1"}},
       {{"Ты уже купил билеты на поезд?", "Купил, едем в пятницу вечером"},
        {"Ты уже купил билеты на поезд?", "Поезд отходит в семь вечера"}}},
  };
  for (const Case& c : cases) {
    const TeachingSource source = SourceOf(ChatOf(c.chat));
    EXPECT_EQ(PairsOf(source), c.pairs) << c.what;
    if (c.passed != PassReason::kCount) {
      EXPECT_EQ(Passed(source.passed_over, c.passed), 1u) << c.what;
    }
  }
}

// A message without text right after the same person's text ends nothing:
// the other person's answer answers the text.
TEST(TelegramReaderTest, AMessageWithoutTextAfterTheSamePersonsTextEndsNothing) {
  const std::string said = Quoted("Смотри, что я нашла на балконе прошлым летом");
  const std::string answer = Quoted("Ого, это же наш старый самовар!");
  const Pairs pairs = {
      {"Смотри, что я нашла на балконе прошлым летом", "Ого, это же наш старый самовар!"}};
  const std::pair<const char*, Message> between[] = {
      {"a photo",
       {2, "Оля", 2, Quoted(""),
        "\"photo\": \"photos/photo_1.jpg\", \"width\": 960, \"height\": 1280"}},
      {"a sticker",
       {2, "Оля", 2, Quoted(""),
        "\"file\": \"(File not included. Change data exporting settings to download.)\", "
        "\"media_type\": \"sticker\", \"sticker_emoji\": \"😍\""}},
      {"a bare link",
       {2, "Оля", 2, "[{\"type\": \"link\", \"text\": \"https://example.org/samovar\"}]"}},
      {"smileys", {2, "Оля", 2, Quoted(")))")}},
  };
  for (const auto& [what, message] : between) {
    const TeachingSource source =
        SourceOf(ChatOf({{1, "Оля", 0, said}, message, {3, "Саша", 30, answer}}));
    EXPECT_EQ(PairsOf(source), pairs) << what;
  }
  // Nor does a bare link join the same person's next text, or teach
  // anything as an answer.
  const TeachingSource linked = SourceOf(ChatOf({
      {1, "Оля", 0, said},
      {2, "Саша", 20, Quoted("https://example.org/samovar")},
      {3, "Саша", 30, answer},
  }));
  EXPECT_EQ(PairsOf(linked), pairs);
}

TEST(TelegramReaderTest, TimeJoinsMessagesAndALongSilenceEndsTheConversation) {
  const std::string question = Quoted("Ты уже купил билеты на поезд?");
  const std::string answer = Quoted("Купил, едем в пятницу вечером");
  const Pairs answered = {{"Ты уже купил билеты на поезд?", "Купил, едем в пятницу вечером"}};
  for (const bool unixtime : {true, false}) {
    const char* form = unixtime ? "date_unixtime" : "date only";
    // Within two minutes of the one before, one utterance; past them, two.
    const TeachingSource joined = SourceOf(ChatOf(
        {{1, "Оля", 0, Quoted("Привет")}, {2, "Оля", 120, question}, {3, "Саша", 130, answer}},
        unixtime));
    EXPECT_EQ(PairsOf(joined),
              (Pairs{{"Привет. Ты уже купил билеты на поезд?", "Купил, едем в пятницу вечером"}}))
        << form;
    const TeachingSource apart = SourceOf(ChatOf(
        {{1, "Оля", 0, Quoted("Привет")}, {2, "Оля", 121, question}, {3, "Саша", 130, answer}},
        unixtime));
    EXPECT_EQ(PairsOf(apart), answered) << form;
    // Three hours of silence still answer; past them the conversation is new.
    for (const std::int64_t silence : {kNewConversationSeconds, kNewConversationSeconds + 1}) {
      const TeachingSource later =
          SourceOf(ChatOf({{1, "Оля", 0, question}, {2, "Саша", silence, answer}}, unixtime));
      EXPECT_EQ(PairsOf(later), silence == kNewConversationSeconds ? answered : Pairs{})
          << form << ", " << silence;
    }
  }
  // A reply mark answers across any silence, and the talk goes on from it.
  const TeachingSource replied = SourceOf(ChatOf({
      {1, "Оля", 0, question},
      {2, "Саша", 86400, answer, "\"reply_to_message_id\": 1"},
      {3, "Оля", 86460, Quoted("Отлично, тогда я возьму с собой еду")},
  }));
  EXPECT_EQ(PairsOf(replied),
            (Pairs{answered[0],
                   {"Купил, едем в пятницу вечером", "Отлично, тогда я возьму с собой еду"}}));
}

TEST(TelegramReaderTest, LeftChatsOfAnAccountAreReadLikeChats) {
  const std::string chat = ChatOf({{1, "Оля", 0, Quoted("Ты уже купил билеты на поезд?")},
                                   {2, "Саша", 60, Quoted("Купил, едем в пятницу вечером")}});
  const std::string account =
      "{\"about\": \"Here is the data you requested.\",\n"
      " \"chats\": {\"about\": \"This page lists all chats from this export.\", \"list\": []},\n"
      " \"left_chats\": {\"about\": \"This page lists all supergroups and channels you've "
      "left.\",\n"
      "  \"list\": [" +
      chat + "]}}";
  EXPECT_EQ(PairsOf(SourceOf(account)),
            (Pairs{{"Ты уже купил билеты на поезд?", "Купил, едем в пятницу вечером"}}));
}

TEST(TelegramReaderTest, ALongTextIsReadOnlyAsFarAsItCanMatter) {
  // Plain runs and escapes alike: RapidJSON copies the first, the reader
  // the second.
  std::string long_text;
  for (int i = 0; i < 200000; ++i) long_text += "длинный\\n";
  const TeachingSource source = SourceOf(ChatOf({
      {1, "Оля", 0, Quoted(long_text)},
      {2, "Саша", 60, Quoted("Это было очень длинное сообщение")},
      {3, "Оля", 120, Quoted("Да, я люблю писать подробно")},
  }));
  ExpectCutAndReadOn(source, 0,
                     {"Это было очень длинное сообщение", "Да, я люблю писать подробно"});
}

TEST(TelegramReaderTest, DeepNestingIsRefusedWithoutOverflowingTheStack) {
  // Deep enough to overflow any thread's stack, were it parsed on it.
  const int depth = 53000;
  const std::string deep =
      "{\"messages\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
  const ReadResult result = ReadContent(deep, "result.json");
  EXPECT_EQ(result.status, RunStatus::kFailed);
  EXPECT_EQ(result.error,
            "result.json: line 1: the JSON is nested more than 64 levels deep, which no Telegram "
            "Desktop export is");
}

}  // namespace
}  // namespace besedka::knowledge::test
