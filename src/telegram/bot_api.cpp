// The Bot API's JSON, through RapidJSON.
#include "telegram/bot_api.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace besedka {
namespace {

using rapidjson::Value;

// The member of an object, or null when it is missing or not an object.
const Value* Member(const Value& object, const char* name) {
  // RapidJSON's FindMember may be called only on an object. With this check, lookups can be made
  // on any value, whatever JSON came.
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

std::int64_t IntegerOf(const Value& object, const char* name) {
  const Value* value = Member(object, name);
  // A missing member, a string such as "7", a fraction and a number beyond 64 bits all give 0,
  // which the callers here take as "none".
  return value != nullptr && value->IsInt64() ? value->GetInt64() : 0;
}

// Reads the envelope {"ok":..., "result":...} or the error; the result is
// handed to read_result, which says whether it was as expected.
template <typename ReadResult>
ApiAnswer ReadAnswer(const HttpResponse& response, ReadResult read_result) {
  ApiAnswer answer;
  if (!response.reached) {
    // kind keeps its initial value on this way out; every later one sets it.
    answer.problem = response.error;
    return answer;
  }
  rapidjson::Document document;
  document.Parse(response.body.data(), response.body.size());
  // A failed parse leaves no usable document, so it is treated like a missing "ok". The HTTP
  // status does not decide: an error status with proper JSON goes on to the error branch below.
  const Value* ok = document.HasParseError() ? nullptr : Member(document, "ok");
  if (ok == nullptr || !ok->IsBool()) {
    answer.kind = ApiAnswer::Kind::kBadAnswer;
    answer.problem = "HTTP " + std::to_string(response.status) + " without the API's JSON";
    return answer;
  }
  if (!ok->GetBool()) {
    answer.kind = ApiAnswer::Kind::kError;
    answer.error_code = static_cast<int>(IntegerOf(document, "error_code"));
    if (answer.error_code == 0) answer.error_code = response.status;
    if (const Value* description = Member(document, "description");
        description != nullptr && description->IsString()) {
      answer.description = description->GetString();
    }
    // An answer with error_code 429 and parameters {"retry_after":5} gives kError, 429,
    // retry_after 5 and migrate_to_chat_id 0.
    if (const Value* parameters = Member(document, "parameters")) {
      answer.retry_after = static_cast<int>(IntegerOf(*parameters, "retry_after"));
      answer.migrate_to_chat_id = IntegerOf(*parameters, "migrate_to_chat_id");
    }
    return answer;
  }
  const Value* result = Member(document, "result");
  // read_result runs only when "ok" is true. It may have filled part of the caller's output before
  // it returned false, so that output counts only with kOk.
  if (result == nullptr || !read_result(*result)) {
    answer.kind = ApiAnswer::Kind::kBadAnswer;
    answer.problem = "an answer whose result is not as the API gives it";
    return answer;
  }
  answer.kind = ApiAnswer::Kind::kOk;
  return answer;
}

// Gives a message back in every case, marked passed_over when it is of no use, so that the caller
// still learns its update_id. Fields the JSON lacks are left at their initial value or set to 0.
IncomingMessage MessageOf(std::int64_t update_id, const Value& message, bool edited,
                          std::int64_t bot_id) {
  IncomingMessage incoming;
  incoming.update_id = update_id;
  incoming.edited = edited;
  const Value* chat = Member(message, "chat");
  const Value* type = chat != nullptr ? Member(*chat, "type") : nullptr;
  if (chat == nullptr || type == nullptr || !type->IsString()) {
    incoming.passed_over = true;
    return incoming;
  }
  const std::string_view kind = type->GetString();
  if (kind == "private") {
    incoming.chat_kind = ChatKind::kPrivate;
  } else if (kind == "group" || kind == "supergroup") {
    incoming.chat_kind = ChatKind::kGroup;
  } else {
    incoming.passed_over = true;  // a channel
    return incoming;
  }
  incoming.chat_id = IntegerOf(*chat, "id");
  incoming.message_id = IntegerOf(message, "message_id");
  if (const Value* from = Member(message, "from")) incoming.sender_id = IntegerOf(*from, "id");
  // A message sent on behalf of a chat (an anonymous admin) has no person:
  // it speaks for that chat.
  if (incoming.sender_id == 0) {
    const Value* sender_chat = Member(message, "sender_chat");
    incoming.sender_id = sender_chat != nullptr ? IntegerOf(*sender_chat, "id") : incoming.chat_id;
  }
  if (const Value* text = Member(message, "text"); text != nullptr && text->IsString()) {
    incoming.has_text = true;
    // Copied by length, because a JSON string may contain a zero character, which would cut the
    // text short.
    incoming.text.assign(text->GetString(), text->GetStringLength());
  }
  if (const Value* replied = Member(message, "reply_to_message")) {
    const Value* from = Member(*replied, "from");
    // Without the check of bot_id, an unknown bot (0) would match a sender whose id is missing,
    // which IntegerOf also gives as 0.
    if (from != nullptr && bot_id != 0 && IntegerOf(*from, "id") == bot_id) {
      incoming.replies_to_bot = true;
      if (const Value* text = Member(*replied, "text"); text != nullptr && text->IsString()) {
        incoming.replied_text.assign(text->GetString(), text->GetStringLength());
      }
    }
  }
  // An ordinary message has no such member and gets 0.
  incoming.migrate_to_chat_id = IntegerOf(message, "migrate_to_chat_id");
  return incoming;
}

}  // namespace

std::string GetUpdatesBody(std::int64_t offset, int timeout_seconds) {
  // Only numbers and fixed text are joined here, so nothing needs escaping. SendMessageBody
  // carries people's words and goes through the Writer for that reason.
  return "{\"offset\":" + std::to_string(offset) + ",\"timeout\":" +
         std::to_string(timeout_seconds) + ",\"allowed_updates\":[\"message\",\"edited_message\"]}";
}

std::string SendMessageBody(const OutgoingReply& reply) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("chat_id");
  writer.Int64(reply.chat_id);
  writer.Key("text");
  writer.String(reply.text.data(), static_cast<rapidjson::SizeType>(reply.text.size()));
  // 0 means the reply answers no particular message, and the whole reply_parameters object is left
  // out.
  if (reply.reply_to_message_id != 0) {
    writer.Key("reply_parameters");
    writer.StartObject();
    writer.Key("message_id");
    writer.Int64(reply.reply_to_message_id);
    // The message may have been deleted meanwhile: the reply goes anyway.
    writer.Key("allow_sending_without_reply");
    writer.Bool(true);
    writer.EndObject();
  }
  writer.EndObject();
  return buffer.GetString();
}

ApiAnswer ReadGetMe(const HttpResponse& response, BotIdentity& identity) {
  return ReadAnswer(response, [&](const Value& result) {
    const Value* username = Member(result, "username");
    // identity is written before the checks are done, so after any answer but kOk it may be half
    // filled.
    identity.id = IntegerOf(result, "id");
    if (username == nullptr || !username->IsString() || identity.id == 0) return false;
    identity.username = username->GetString();
    const Value* reads_all = Member(result, "can_read_all_group_messages");
    // A missing flag or one that is not a boolean counts as false.
    identity.reads_all_group_messages = reads_all != nullptr && reads_all->IsBool() && reads_all->GetBool();
    return true;
  });
}

ApiAnswer ReadUpdates(const HttpResponse& response, std::int64_t bot_id,
                      std::vector<IncomingMessage>& messages) {
  // Cleared before reading, so a failed request leaves no messages of an earlier call.
  messages.clear();
  return ReadAnswer(response, [&](const Value& result) {
    if (!result.IsArray()) return false;
    for (const Value& update : result.GetArray()) {
      const Value* id = Member(update, "update_id");
      // One update without a usable id spoils the whole answer. Those read before it stay in
      // messages, so the caller must look at the kind first.
      if (id == nullptr || !id->IsInt64()) return false;
      if (const Value* message = Member(update, "message")) {
        messages.push_back(MessageOf(id->GetInt64(), *message, false, bot_id));
      } else if (const Value* edited = Member(update, "edited_message")) {
        messages.push_back(MessageOf(id->GetInt64(), *edited, true, bot_id));
      } else {
        // Updates of other sorts still get an entry: each update gives exactly one message, in the
        // order received, and no id is lost.
        IncomingMessage other;
        other.update_id = id->GetInt64();
        other.passed_over = true;
        messages.push_back(other);
      }
    }
    return true;
  });
}

ApiAnswer ReadWebhookInfo(const HttpResponse& response, bool& webhook_set) {
  return ReadAnswer(response, [&](const Value& result) {
    const Value* url = Member(result, "url");
    if (url == nullptr || !url->IsString()) return false;
    // An empty url means that no webhook is set. webhook_set is left alone unless the answer is
    // kOk.
    webhook_set = url->GetStringLength() > 0;
    return true;
  });
}

ApiAnswer ReadSent(const HttpResponse& response) {
  // Only the shape of the result is checked; nothing of the sent message is kept.
  return ReadAnswer(response, [](const Value& result) { return result.IsObject(); });
}

std::string Describe(const ApiAnswer& answer) {
  switch (answer.kind) {
    case ApiAnswer::Kind::kOk:
      return "ok";
    case ApiAnswer::Kind::kError:
      return std::to_string(answer.error_code) + " " + answer.description;
    // Both kinds have their explanation in problem, returned after the switch, while an API error
    // reads like "429 Too Many Requests".
    case ApiAnswer::Kind::kUnreached:
    case ApiAnswer::Kind::kBadAnswer:
      break;
  }
  return answer.problem;
}

}  // namespace besedka
