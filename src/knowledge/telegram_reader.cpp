// Telegram Desktop's JSON export, read as it streams by RapidJSON's SAX
// reader: a single chat's result.json (an object with "messages") or the
// whole account's (its chats under "chats": {"list": [...]}, and the groups
// and channels left under "left_chats" alike). RapidJSON parses iteratively,
// on a stack of its own rather than the thread's, and the reader stops at a
// depth no export has; a string is kept up to kLongestItemRead bytes.
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/ordered_work.h"
#include "knowledge/readers.h"
#include "knowledge/utterance_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace besedka::knowledge {
namespace {

// RapidJSON's input stream over the pieces of the input. Past the last
// piece it stands on a NUL of its own, so that Peek needs no test; lines
// are counted a piece at a time, for the messages of errors.
class PieceStream {
 public:
  using Ch = char;

  explicit PieceStream(InputBytes& input) : input_(input) {
    Fetch();
    if (Ahead().substr(0, 3) == "\xEF\xBB\xBF") Skip(3);
  }

  Ch Peek() const { return *current_; }
  Ch Take() {
    const Ch c = *current_;
    Skip(1);
    return c;
  }
  std::size_t Tell() const {
    return static_cast<std::size_t>(before_ + static_cast<std::uint64_t>(current_ - begin_));
  }
  bool Ended() const { return ended_; }
  std::uint64_t Line() const {
    return 1 + lines_before_ + static_cast<std::uint64_t>(std::count(begin_, current_, '\n'));
  }

  // The bytes of the current piece not taken yet; empty only at the end.
  std::string_view Ahead() const {
    return {current_, static_cast<std::size_t>(end_ - current_)};
  }
  // Takes n bytes of Ahead().
  void Skip(std::size_t n) {
    if (ended_) return;
    current_ += n;
    if (current_ == end_) Fetch();
  }

  // Never written to.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  static constexpr char kEnd[1] = {'\0'};

  void Fetch() {
    before_ += static_cast<std::uint64_t>(end_ - begin_);
    lines_before_ += static_cast<std::uint64_t>(std::count(begin_, end_, '\n'));
    std::string_view piece;
    if (input_.Next(&piece) && !piece.empty()) {
      begin_ = current_ = piece.data();
      end_ = piece.data() + piece.size();
      return;
    }
    ended_ = true;
    begin_ = current_ = end_ = kEnd;
  }

  InputBytes& input_;
  const char* begin_ = nullptr;
  const char* current_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t before_ = 0;
  std::uint64_t lines_before_ = 0;
  bool ended_ = false;
};

// How many bytes at the start of text are none of a string's own end ('"'),
// escape ('\\') or control characters (below 0x20).
std::size_t PlainStringBytes(std::string_view text) {
  const char* const start = text.data();
  const char* p = start;
  const char* const end = p + text.size();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return static_cast<std::size_t>(p - start + __builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) break;
  }
  return static_cast<std::size_t>(p - start);
}

}  // namespace
}  // namespace besedka::knowledge

// RapidJSON copies a string's characters one at a time through the stream;
// these take the runs between escapes, and between values the blanks, a
// piece at a time, as RapidJSON does for the streams of its own.
namespace rapidjson {

template <>
inline void SkipWhitespace(besedka::knowledge::PieceStream& is) {
  for (std::string_view ahead; !(ahead = is.Ahead()).empty();) {
    std::size_t n = 0;
    while (n < ahead.size() &&
           (ahead[n] == ' ' || ahead[n] == '\n' || ahead[n] == '\r' || ahead[n] == '\t')) {
      ++n;
    }
    is.Skip(n);
    if (n < ahead.size()) return;
  }
}

// Past kLongestItemRead bytes of a string, the rest is passed over, escapes
// and all, up to its closing quote (or a control character, which RapidJSON
// then refuses), so that RapidJSON's stack never holds more.
template <>
template <>
inline void GenericReader<UTF8<>, UTF8<>, CrtAllocator>::ScanCopyUnescapedString(
    besedka::knowledge::PieceStream& is, StackStream<char>& os) {
  using besedka::knowledge::kLongestItemRead;
  for (std::string_view ahead; !(ahead = is.Ahead()).empty();) {
    const std::size_t n = besedka::knowledge::PlainStringBytes(ahead);
    const std::size_t length = os.Length();
    const std::size_t room = length < kLongestItemRead ? kLongestItemRead - length : 0;
    const std::size_t kept = std::min(n, room);
    if (kept > 0) std::memcpy(os.Push(static_cast<SizeType>(kept)), ahead.data(), kept);
    is.Skip(n);
    if (n == ahead.size()) continue;
    if (os.Length() < kLongestItemRead || is.Peek() != '\\') return;
    is.Skip(1);  // the backslash and the character it escapes
    is.Skip(1);
  }
}

}  // namespace rapidjson

namespace besedka::knowledge {
namespace {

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

// The keys the export is read by.
enum class ExportKey {
  kOther,
  kChats,
  kList,
  kMessages,
  kId,
  kType,
  kDate,
  kDateUnixtime,
  kFrom,
  kFromId,
  kText,
  kReplyToMessageId,
  kForwardedFrom,
  kSavedFrom,
};

ExportKey KeyOf(std::string_view name) {
  static constexpr std::pair<std::string_view, ExportKey> kKeys[] = {
      {"chats", ExportKey::kChats},
      {"left_chats", ExportKey::kChats},
      {"list", ExportKey::kList},
      {"messages", ExportKey::kMessages},
      {"id", ExportKey::kId},
      {"type", ExportKey::kType},
      {"date", ExportKey::kDate},
      {"date_unixtime", ExportKey::kDateUnixtime},
      {"from", ExportKey::kFrom},
      {"from_id", ExportKey::kFromId},
      {"text", ExportKey::kText},
      {"reply_to_message_id", ExportKey::kReplyToMessageId},
      {"forwarded_from", ExportKey::kForwardedFrom},
      {"saved_from", ExportKey::kSavedFrom},
  };
  for (const auto& [text, key] : kKeys) {
    if (name == text) return key;
  }
  return ExportKey::kOther;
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
  using namespace std::chrono;
  const year_month_day day = year(fields[0]) / fields[1] / fields[2];
  if (!day.ok()) return kUnknownTime;
  return static_cast<std::int64_t>(sys_days(day).time_since_epoch().count()) * 86400 +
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

// Deeper than any export nests (a reaction's list of who reacted is ten
// levels down): a file nested deeper is no export.
constexpr std::size_t kDeepestNesting = 64;

// Appends a string's value to a field, up to kLongestItemRead bytes in all.
void AppendCut(std::string& field, std::string_view value) {
  const std::size_t room = kLongestItemRead - std::min(field.size(), kLongestItemRead);
  field += value.size() < room ? value : WholeCharacters(value.substr(0, room));
}

// Messages of a chat, a batch at a time, their texts made utterance texts
// on other threads while the messages after them are read; the builder
// then takes them in order.
struct MessageBatch {
  static constexpr std::size_t kMessages = 4096;

  // Where a piece of bytes stands: a batch moves as it is handed on.
  struct Piece {
    std::size_t begin, size;
  };
  struct Message {
    std::int64_t id, reply_to;
    Piece from_id, from, text;
    std::int64_t time;
    std::uint32_t place;
    bool forwarded;
    // Told: a message without text teaches nothing, for this reason.
    std::optional<PassReason> without_text;
    std::size_t cleaned_end;  // its utterance text, in cleaned, up to here
  };

  Piece Keep(std::string_view text) {
    const Piece piece{bytes.size(), text.size()};
    bytes += text;
    return piece;
  }
  std::string_view Of(Piece piece) const {
    return std::string_view(bytes).substr(piece.begin, piece.size);
  }

  // Works out which messages have no text, and the others' utterance texts.
  void Tell() {
    std::string part;  // the utterance text of one message
    for (Message& message : messages) {
      const std::string_view text = Of(message.text);
      const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
      if (message.forwarded || blank) {
        message.without_text = message.forwarded ? PassReason::kForwarded : PassReason::kNoText;
      } else {
        part.clear();
        AppendUtteranceText(text, part);
        cleaned += part;
      }
      message.cleaned_end = cleaned.size();
    }
  }

  std::string bytes;
  std::vector<Message> messages;
  std::string cleaned;
  // Counted as they are read: every message, and the service messages.
  std::uint64_t messages_read = 0;
  std::uint64_t service_messages = 0;
};

class ExportHandler {
 public:
  explicit ExportHandler(ConversationBuilder& builder) : builder_(builder) {}

  bool StartObject() {
    if (stack_.size() == kDeepestNesting) return TooDeep();
    Role role = Role::kOther;
    const Role parent = stack_.empty() ? Role::kChat : stack_.back().role;
    if (stack_.empty()) {
      role = Role::kChat;
    } else if (parent == Role::kChatList) {
      role = Role::kChat;
    } else if (parent == Role::kMessages) {
      role = Role::kMessage;
      message_.Clear();
    } else if (parent == Role::kText) {
      role = Role::kTextEntity;
    } else if (parent == Role::kChat && stack_.size() == 1 && key_ == ExportKey::kChats) {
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
    if (stack_.size() == kDeepestNesting) return TooDeep();
    Role role = Role::kOther;
    if (!stack_.empty()) {
      const Role parent = stack_.back().role;
      if (parent == Role::kChat && key_ == ExportKey::kMessages) {
        role = Role::kMessages;
        found_messages_ = true;
      } else if (parent == Role::kChats && key_ == ExportKey::kList) {
        role = Role::kChatList;
      } else if (parent == Role::kMessage && key_ == ExportKey::kText) {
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
    key_ = KeyOf(std::string_view(text, length));
    if (!stack_.empty() && stack_.back().role == Role::kMessage) MessageKey();
    return true;
  }

  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view value(text, length);
    if (stack_.empty()) return true;
    switch (stack_.back().role) {
      case Role::kMessage:
        if (key_ == ExportKey::kType) message_.service = value != "message";
        else if (key_ == ExportKey::kDate) message_.date.assign(value);
        else if (key_ == ExportKey::kDateUnixtime) message_.unixtime.assign(value);
        else if (key_ == ExportKey::kFrom) message_.from.assign(WholeCharacters(value));
        else if (key_ == ExportKey::kFromId) message_.from_id.assign(WholeCharacters(value));
        else if (key_ == ExportKey::kText) AppendCut(message_.text, value);
        break;
      case Role::kText:
        AppendCut(message_.text, value);
        break;
      case Role::kTextEntity:
        if (key_ == ExportKey::kText) AppendCut(message_.text, value);
        break;
      default:
        break;
    }
    return true;
  }

  bool Int64Value(std::int64_t value) {
    if (!stack_.empty() && stack_.back().role == Role::kMessage) {
      if (key_ == ExportKey::kId) message_.id = value;
      else if (key_ == ExportKey::kReplyToMessageId) message_.reply_to = value;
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
  bool NestedTooDeep() const { return too_deep_; }

 private:
  struct Frame {
    Role role;
  };

  bool TooDeep() {
    too_deep_ = true;
    return false;
  }

  struct MessageFields {
    std::int64_t id = -1;
    std::int64_t reply_to = -1;
    bool service = false;
    bool forwarded = false;
    std::string date, unixtime, from, from_id, text;

    // Empties the fields, keeping the strings' memory for the next message.
    void Clear() {
      id = reply_to = -1;
      service = forwarded = false;
      for (std::string* field : {&date, &unixtime, &from, &from_id, &text}) field->clear();
    }
  };

  // Keys whose mere presence tells something, whatever their value.
  void MessageKey() {
    if (key_ == ExportKey::kForwardedFrom || key_ == ExportKey::kSavedFrom) message_.forwarded = true;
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
    MessageBatch& batch = batches_.Filling();
    ++batch.messages_read;
    if (message_.service) {
      ++batch.service_messages;
      return;
    }
    // Exports before date_unixtime came have only the date, in local time.
    std::int64_t time = ParseSeconds(message_.unixtime);
    if (time == kUnknownTime) time = ParseDate(message_.date);
    batch.messages.push_back({message_.id, message_.reply_to, batch.Keep(message_.from_id),
                              batch.Keep(message_.from), batch.Keep(message_.text), time,
                              static_cast<std::uint32_t>(message_.id < 0 ? 0 : message_.id),
                              message_.forwarded, std::nullopt, 0});
    if (batch.messages.size() == MessageBatch::kMessages) batches_.Hand();
  }

  // The builder takes the messages of a batch told, in order.
  void Apply(const MessageBatch& batch) {
    for (std::uint64_t i = 0; i < batch.messages_read; ++i) builder_.CountMessage();
    for (std::uint64_t i = 0; i < batch.service_messages; ++i) {
      builder_.PassOver(PassReason::kServiceMessage);
    }
    std::size_t cleaned_begin = 0;
    for (const MessageBatch::Message& read : batch.messages) {
      const std::uint32_t speaker = builder_.SpeakerOf(batch.Of(read.from_id), batch.Of(read.from));
      if (read.without_text) {
        builder_.PassOver(*read.without_text);
        Remember(read.id, builder_.MessageWithoutText(speaker, read.time, read.place));
        continue;
      }
      ChatMessage message;
      message.speaker = speaker;
      message.time = read.time;
      message.text = batch.Of(read.text);
      message.replies_to = read.reply_to >= 0 ? UtteranceOfMessage(read.reply_to) : kNone;
      message.place = read.place;
      const std::string_view cleaned =
          std::string_view(batch.cleaned).substr(cleaned_begin, read.cleaned_end - cleaned_begin);
      cleaned_begin = read.cleaned_end;
      Remember(read.id, builder_.Message(message, cleaned));
    }
  }

  void EndChat() {
    batches_.Drain();
    ids_.clear();
    builder_.EndConversation();
  }

  ConversationBuilder& builder_;
  std::vector<Frame> stack_;
  ExportKey key_ = ExportKey::kOther;  // the last key read
  MessageFields message_;
  // The utterance of every message of the chat so far, by message id.
  std::vector<std::pair<std::int64_t, std::uint32_t>> ids_;
  bool found_messages_ = false;
  bool too_deep_ = false;
  BatchesAhead<MessageBatch> batches_{[](MessageBatch& batch) { batch.Tell(); },
                                      [this](const MessageBatch& batch) { Apply(batch); }};
};

}  // namespace

void ReadTelegramExport(InputBytes& input, ConversationBuilder& builder) {
  PieceStream stream(input);
  ExportHandler handler(builder);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
  if (result.IsError()) {
    const std::string where = "line " + std::to_string(stream.Line()) + ": ";
    if (handler.NestedTooDeep()) {
      throw SourceError(where + "the JSON is nested more than " +
                        std::to_string(kDeepestNesting) +
                        " levels deep, which no Telegram Desktop export is");
    }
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
