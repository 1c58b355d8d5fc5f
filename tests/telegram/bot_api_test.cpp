// The Bot API's JSON: updates as the service takes them, the errors with
// their parameters, and the body of a reply.
#include <gtest/gtest.h>

#include "telegram/bot_api.h"

namespace besedka {
namespace {

constexpr std::int64_t kBotId = 424242;

HttpResponse Answer(int status, std::string body) { return {true, status, std::move(body), ""}; }

TEST(BotApiTest, UpdatesBecomeMessagesInOrder) {
  const std::string body = R"({"ok":true,"result":[
    {"update_id":10,"message":{"message_id":1,"chat":{"id":5,"type":"private"},
      "from":{"id":5},"text":"привет"}},
    {"update_id":11,"message":{"message_id":2,"chat":{"id":-100,"type":"supergroup"},
      "from":{"id":6},"text":"да","reply_to_message":{"message_id":1,"from":{"id":424242},
      "text":"Ответ."}}},
    {"update_id":12,"edited_message":{"message_id":1,"chat":{"id":5,"type":"private"},
      "from":{"id":5},"text":"привет!"}},
    {"update_id":13,"message":{"message_id":3,"chat":{"id":5,"type":"private"},
      "from":{"id":5},"sticker":{"file_id":"x"}}},
    {"update_id":14,"message":{"message_id":4,"chat":{"id":-100,"type":"group"},
      "from":{"id":6},"text":"нет","reply_to_message":{"message_id":3,"from":{"id":9}}}},
    {"update_id":15,"message":{"message_id":5,"chat":{"id":-100,"type":"group"},
      "from":{"id":6},"migrate_to_chat_id":-1000100}},
    {"update_id":16,"channel_post":{"message_id":6,"chat":{"id":-5,"type":"channel"}}},
    {"update_id":17,"message":{"message_id":7,"chat":{"id":-5,"type":"channel"},"text":"x"}}
  ]})";
  std::vector<IncomingMessage> messages;
  const ApiAnswer answer = ReadUpdates(Answer(200, body), kBotId, messages);
  ASSERT_TRUE(answer.ok()) << Describe(answer);
  ASSERT_EQ(messages.size(), 8u);
  EXPECT_EQ(messages[0].update_id, 10);
  EXPECT_EQ(messages[0].text, "привет");
  EXPECT_EQ(messages[0].chat_kind, ChatKind::kPrivate);
  EXPECT_TRUE(messages[1].replies_to_bot);
  EXPECT_EQ(messages[1].replied_text, "Ответ.");
  EXPECT_EQ(messages[1].chat_kind, ChatKind::kGroup);
  EXPECT_EQ(messages[1].sender_id, 6);
  EXPECT_TRUE(messages[2].edited);
  EXPECT_FALSE(messages[3].has_text);
  EXPECT_FALSE(messages[4].replies_to_bot);  // a reply to someone else
  EXPECT_EQ(messages[5].migrate_to_chat_id, -1000100);
  EXPECT_TRUE(messages[6].passed_over);
  EXPECT_TRUE(messages[7].passed_over);
  EXPECT_FALSE(messages[0].passed_over);
}

TEST(BotApiTest, ErrorsAndBadAnswersAreToldApart) {
  std::vector<IncomingMessage> messages;
  const ApiAnswer limited = ReadUpdates(
      Answer(429, R"({"ok":false,"error_code":429,"description":"Too Many Requests: retry after 7","parameters":{"retry_after":7}})"),
      kBotId, messages);
  EXPECT_EQ(limited.kind, ApiAnswer::Kind::kError);
  EXPECT_EQ(limited.error_code, 429);
  EXPECT_EQ(limited.retry_after, 7);
  const ApiAnswer migrated = ReadSent(Answer(
      400, R"({"ok":false,"error_code":400,"description":"Bad Request: group chat was upgraded to a supergroup chat","parameters":{"migrate_to_chat_id":-1001}})"));
  EXPECT_EQ(migrated.migrate_to_chat_id, -1001);
  EXPECT_EQ(Describe(migrated), "400 Bad Request: group chat was upgraded to a supergroup chat");
  for (const char* body : {"<html>502</html>", "", R"({"ok":true})", R"({"ok":true,"result":{}})",
                           R"({"ok":true,"result":[{"message":{}}]})"}) {
    EXPECT_EQ(ReadUpdates(Answer(200, body), kBotId, messages).kind, ApiAnswer::Kind::kBadAnswer)
        << body;
  }
  const ApiAnswer unreached = ReadSent({false, 0, "", "Connection refused"});
  EXPECT_EQ(unreached.kind, ApiAnswer::Kind::kUnreached);
  EXPECT_EQ(Describe(unreached), "Connection refused");
}

TEST(BotApiTest, GetMeGivesTheBotsName) {
  BotIdentity identity;
  ASSERT_TRUE(ReadGetMe(Answer(200, R"({"ok":true,"result":{"id":42,"is_bot":true,"first_name":"Б","username":"besedka_bot"}})"),
                        identity).ok());
  EXPECT_EQ(identity.id, 42);
  EXPECT_EQ(identity.username, "besedka_bot");
  EXPECT_FALSE(identity.reads_all_group_messages);
  ASSERT_TRUE(ReadGetMe(Answer(200, R"({"ok":true,"result":{"id":42,"username":"b","can_read_all_group_messages":true}})"),
                        identity).ok());
  EXPECT_TRUE(identity.reads_all_group_messages);
}

TEST(BotApiTest, WebhookInfoSaysWhetherOneIsSet) {
  bool webhook_set = false;
  ASSERT_TRUE(ReadWebhookInfo(Answer(200, R"({"ok":true,"result":{"url":"https://x/y","pending_update_count":0}})"),
                              webhook_set).ok());
  EXPECT_TRUE(webhook_set);
  ASSERT_TRUE(ReadWebhookInfo(Answer(200, R"({"ok":true,"result":{"url":""}})"), webhook_set).ok());
  EXPECT_FALSE(webhook_set);
}

OutgoingReply ReplyTo(std::int64_t chat_id, ChatKind kind, std::int64_t message_id,
                      std::string text) {
  OutgoingReply reply;
  reply.id = 1;
  reply.chat_id = chat_id;
  reply.chat_kind = kind;
  reply.reply_to_message_id = message_id;
  reply.text = std::move(text);
  return reply;
}

TEST(BotApiTest, AReplyMarksTheMessageItAnswersInAGroup) {
  EXPECT_EQ(SendMessageBody(ReplyTo(5, ChatKind::kPrivate, 0, "Да \"так\"\n\\")),
            R"({"chat_id":5,"text":"Да \"так\"\n\\"})");
  EXPECT_EQ(SendMessageBody(ReplyTo(-100, ChatKind::kGroup, 77, "Ответ.")),
            R"({"chat_id":-100,"text":"Ответ.","reply_parameters":{"message_id":77,"allow_sending_without_reply":true}})");
  EXPECT_EQ(GetUpdatesBody(1000, 25),
            R"({"offset":1000,"timeout":25,"allowed_updates":["message","edited_message"]})");
}

}  // namespace
}  // namespace besedka
