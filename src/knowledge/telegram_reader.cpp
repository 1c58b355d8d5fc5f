// Telegram Desktop's JSON export, read as it streams by RapidJSON's SAX
// reader: a single chat's result.json (an object with "messages") or the
// whole account's (its chats under "chats": {"list": [...]}).
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/readers.h"

namespace besedka::knowledge {
namespace {

// RapidJSON's input stream over the pieces of the input, counting lines
// for the messages of errors.
class PieceStream {
 public:
  using Ch = char;

  explicit PieceStream(InputBytes& input) : input_(input) {
    Fetch();
    if (std::string_view(current_, static_cast<std::size_t>(end_ - current_)).substr(0, 3) ==
        "\xEF\xBB\xBF") {
      current_ += 3;
    }
  }

  Ch Peek() const { return current_ < end_ ? *current_ : '\0'; }
  Ch Take() {
    if (current_ == end_) return '\0';
    const Ch c = *current_++;
    if (c == '\n') ++line_;
    if (current_ == end_) Fetch();
    return c;
  }
  std::size_t Tell() const {
    return static_cast<std::size_t>(before_ + static_cast<std::uint64_t>(current_ - begin_));
  }
  bool Ended() const { return current_ == end_; }
  std::uint32_t Line() const { return line_; }

  // Never written to.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  void Fetch() {
    before_ += static_cast<std::uint64_t>(end_ - begin_);
    std::string_view piece;
    if (!input_.Next(&piece)) piece = {};
    begin_ = current_ = piece.data();
    end_ = piece.data() + piece.size();
  }

  InputBytes& input_;
  const char* begin_ = nullptr;
  const char* current_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t before_ = 0;
  std::uint32_t line_ = 1;
};

// What a container of the document is to the export.
enum class Role {
  kOther,
  kChat,      // an object with a "messages" list: the root, or in "list"
  kChats,     // the account export's "chats"
  kChatList,  // its "list"
  kMessages,
  kMessage,
  kText,        // a message's "text" when it is a list of parts
  kTextEntity,  // a part of it that is an object: bold, a link, a mention ...
};

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Seconds of "2024-03-12T21:15:07", or kUnknownTime.
std::int64_t ParseDate(std::string_view date) {
  if (date.size() < 19) return kUnknownTime;
  int fields[6] = {};
  const int starts[6] = {0, 5, 8, 11, 14, 17};
  const int lengths[6] = {4, 2, 2, 2, 2, 2};
  for (int f = 0; f < 6; ++f) {
    for (int i = 0; i < lengths[f]; ++i) {
      const char c = date[static_cast<std::size_t>(starts[f] + i)];
      if (c < '0' || c > '9') return kUnknownTime;
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  return DaysFromCivil(fields[0], static_cast<unsigned>(fields[1]), static_cast<unsigned>(fields[2])) *
             86400 +
         fields[3] * 3600 + fields[4] * 60 + fields[5];
}

std::int64_t ParseSeconds(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return kUnknownTime;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kUnknownTime;
    value = value * 10 + (c - '0');
  }
  return value;
}

class ExportHandler {
 public:
  explicit ExportHandler(ConversationBuilder& builder) : builder_(builder) {}

  bool StartObject() {
    Role role = Role::kOther;
    const Role parent = stack_.empty() ? Role::kChat : stack_.back().role;
    if (stack_.empty()) {
      role = Role::kChat;
    } else if (parent == Role::kChatList) {
      role = Role::kChat;
    } else if (parent == Role::kMessages) {
      role = Role::kMessage;
      message_ = MessageFields();
    } else if (parent == Role::kText) {
      role = Role::kTextEntity;
    } else if (parent == Role::kChat && stack_.size() == 1 && key_ == "chats") {
      role = Role::kChats;
    }
    stack_.push_back({role});
    return true;
  }

  bool EndObject(rapidjson::SizeType) {
    const Role role = stack_.back().role;
    stack_.pop_back();
    if (role == Role::kMessage) EndMessage();
    if (role == Role::kChat) EndChat();
    return true;
  }

  bool StartArray() {
    Role role = Role::kOther;
    if (!stack_.empty()) {
      const Role parent = stack_.back().role;
      if (parent == Role::kChat && key_ == "messages") {
        role = Role::kMessages;
        found_messages_ = true;
      } else if (parent == Role::kChats && key_ == "list") {
        role = Role::kChatList;
      } else if (parent == Role::kMessage && key_ == "text") {
        role = Role::kText;
      }
    }
    stack_.push_back({role});
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    stack_.pop_back();
    return true;
  }

  bool Key(const char* text, rapidjson::SizeType length, bool) {
    key_.assign(text, length);
    if (!stack_.empty() && stack_.back().role == Role::kMessage) MessageKey();
    return true;
  }

  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view value(text, length);
    if (stack_.empty()) return true;
    switch (stack_.back().role) {
      case Role::kMessage:
        if (key_ == "type") message_.service = value != "message";
        else if (key_ == "date") message_.date.assign(value);
        else if (key_ == "date_unixtime") message_.unixtime.assign(value);
        else if (key_ == "from") message_.from.assign(value);
        else if (key_ == "from_id") message_.from_id.assign(value);
        else if (key_ == "text") message_.text.assign(value);
        break;
      case Role::kText:
        message_.text += value;
        break;
      case Role::kTextEntity:
        if (key_ == "text") message_.text += value;
        break;
      default:
        break;
    }
    return true;
  }

  bool Int64Value(std::int64_t value) {
    if (!stack_.empty() && stack_.back().role == Role::kMessage) {
      if (key_ == "id") message_.id = value;
      else if (key_ == "reply_to_message_id") message_.reply_to = value;
    }
    return true;
  }

  bool Null() { return true; }
  bool Bool(bool) { return true; }
  bool Int(int value) { return Int64Value(value); }
  bool Uint(unsigned value) { return Int64Value(value); }
  bool Int64(std::int64_t value) { return Int64Value(value); }
  bool Uint64(std::uint64_t value) {
    return Int64Value(value > INT64_MAX ? -1 : static_cast<std::int64_t>(value));
  }
  bool Double(double) { return true; }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }

  bool FoundMessages() const { return found_messages_; }

 private:
  struct Frame {
    Role role;
  };

  struct MessageFields {
    std::int64_t id = -1;
    std::int64_t reply_to = -1;
    bool service = false;
    bool forwarded = false;
    std::string date, unixtime, from, from_id, text;
  };

  // Keys whose mere presence tells something, whatever their value.
  void MessageKey() {
    if (key_ == "forwarded_from" || key_ == "saved_from") message_.forwarded = true;
  }

  std::uint32_t UtteranceOfMessage(std::int64_t id) const {
    const auto it = std::lower_bound(
        ids_.begin(), ids_.end(), id,
        [](const std::pair<std::int64_t, std::uint32_t>& entry, std::int64_t wanted) {
          return entry.first < wanted;
        });
    return it != ids_.end() && it->first == id ? it->second : kNone;
  }

  void Remember(std::int64_t id, std::uint32_t utterance) {
    if (id < 0) return;
    if (ids_.empty() || ids_.back().first < id) {
      ids_.emplace_back(id, utterance);
      return;
    }
    // Exports list messages by their id; an id out of order still goes where it sorts.
    const auto it = std::lower_bound(
        ids_.begin(), ids_.end(), id,
        [](const std::pair<std::int64_t, std::uint32_t>& entry, std::int64_t wanted) {
          return entry.first < wanted;
        });
    if (it == ids_.end() || it->first != id) ids_.insert(it, {id, utterance});
  }

  void EndMessage() {
    builder_.CountMessage();
    if (message_.service) {
      builder_.PassOver(PassReason::kServiceMessage);
      return;
    }
    const std::uint32_t speaker = builder_.SpeakerOf(message_.from_id, message_.from);
    const auto place = static_cast<std::uint32_t>(message_.id < 0 ? 0 : message_.id);
    const bool blank = message_.text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (message_.forwarded || blank) {
      builder_.PassOver(message_.forwarded ? PassReason::kForwarded : PassReason::kNoText);
      Remember(message_.id, builder_.MessageWithoutText(speaker, place));
      return;
    }
    ChatMessage message;
    message.speaker = speaker;
    message.time = ParseSeconds(message_.unixtime);
    if (message.time == kUnknownTime) message.time = ParseDate(message_.date);
    message.text = message_.text;
    message.replies_to = message_.reply_to >= 0 ? UtteranceOfMessage(message_.reply_to) : kNone;
    message.place = place;
    Remember(message_.id, builder_.Message(message));
  }

  void EndChat() {
    ids_.clear();
    builder_.EndConversation();
  }

  ConversationBuilder& builder_;
  std::vector<Frame> stack_;
  std::string key_;
  MessageFields message_;
  // The utterance of every message of the chat so far, by message id.
  std::vector<std::pair<std::int64_t, std::uint32_t>> ids_;
  bool found_messages_ = false;
};

}  // namespace

void ReadTelegramExport(InputBytes& input, ConversationBuilder& builder) {
  PieceStream stream(input);
  ExportHandler handler(builder);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseDefaultFlags>(stream, handler);
  if (result.IsError()) {
    const std::string where = "line " + std::to_string(stream.Line()) + ": ";
    if (stream.Ended()) {
      throw SourceError(where + "the JSON ends before it is complete (is the file cut short?)");
    }
    throw SourceError(where + "the JSON is broken: " + rapidjson::GetParseError_En(result.Code()));
  }
  if (!handler.FoundMessages()) {
    throw SourceError(
        "it is JSON, but not a Telegram Desktop export: there is no \"messages\" list of a chat "
        "nor a \"chats\" list");
  }
}

}  // namespace besedka::knowledge
