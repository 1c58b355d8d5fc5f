// The state file's lines.
#include "service/service_state.h"

#include <charconv>
#include <cstddef>
#include <set>
#include <sstream>
#include <vector>

namespace besedka {
namespace {

// Turns the service's state into lines of words and back, in two kinds of text: the whole state
// and the changes since it. Both are written through WriteHead and WriteConversation and read by
// ReadStateText, which tells them apart by the first line. LineReader splits the lines and turns
// any mismatch into a ServiceStateError, so a half-read text never reaches the caller. The whole
// state is read first, then the changes are applied to it, and they count only if both carry the
// same generation.
constexpr std::string_view kStateKind = "state";
constexpr std::string_view kChangesKind = "changes";
constexpr std::string_view kEnd = "end";
// The version written; files of version 1 (Telegram alone, no migrations)
// are read as well.
constexpr std::string_view kVersion = "2";
constexpr char kHexDigits[] = "0123456789abcdef";

// An empty text is "-", so that every word is there.
std::string Hex(std::string_view bytes) {
  // No byte is written as "-", so TextAt can tell it from real text.
  if (bytes.empty()) return "-";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // As unsigned char, a byte above 127 stays positive and gives a valid index: 0xD0 splits into 13
  // and 0, written "d0".
  for (unsigned char byte : bytes) {
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 15]);
  }
  return hex;
}

char KindLetter(ChatKind kind) { return kind == ChatKind::kGroup ? 'g' : 'p'; }

// A cursor over the text, one line at a time. The words are views into that text, so it must
// outlive the reader, and each Next replaces the words of the line before.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The words of the next line; false at the end of the text.
  bool Next() {
    if (text_.empty()) return false;
    const std::size_t end = text_.find('\n');
    const std::string_view line = text_.substr(0, end);
    // The line break goes with its line, so a text that ends in one has no empty line after it.
    text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
    ++number_;
    words_.clear();
    std::size_t from = 0;
    // With <=, a blank at the end of a line still yields an empty last word, and an empty line
    // yields one empty word. "a  b" with two blanks gives "a", "" and "b", so a stray blank
    // changes the count that Is compares.
    while (from <= line.size()) {
      const std::size_t blank = line.find(' ', from);
      words_.push_back(line.substr(from, blank == std::string_view::npos ? blank : blank - from));
      if (blank == std::string_view::npos) break;
      from = blank + 1;
    }
    return true;
  }

  std::string_view Word(std::size_t i) const {
    if (i >= words_.size()) Fail();
    return words_[i];
  }
  std::size_t Words() const { return words_.size(); }
  // The count is part of what identifies a line, and it is compared first, so words_[0] is read
  // only when the sizes agree.
  bool Is(std::string_view first, std::size_t count) const {
    return words_.size() == count && words_[0] == first;
  }

  template <typename Number>
  Number NumberAt(std::size_t i) const {
    const std::string_view word = Word(i);
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the whole word: "12x", an empty word, a leading "+" and a value too
    // large for Number all fail.
    if (error != std::errc() || end != word.data() + word.size()) Fail();
    return value;
  }

  // The reverse of Hex: "-" is the empty text, and every two digits make one byte.
  std::string TextAt(std::size_t i) const {
    const std::string_view word = Word(i);
    if (word == "-") return {};
    // Hex never writes an empty word, so one here means a doubled or trailing blank.
    if (word.size() % 2 != 0 || word.empty()) Fail();
    std::string bytes;
    bytes.reserve(word.size() / 2);
    for (std::size_t at = 0; at < word.size(); at += 2) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(word.data() + at, word.data() + at + 2, value, 16);
      // from_chars reads "4g" as 4 without an error, so only the check of where it stopped catches
      // a bad second digit.
      if (error != std::errc() || end != word.data() + at + 2) Fail();
      bytes.push_back(static_cast<char>(value));
    }
    return bytes;
  }

  ChatKind KindAt(std::size_t i) const {
    const std::string_view word = Word(i);
    if (word == "p") return ChatKind::kPrivate;
    if (word == "g") return ChatKind::kGroup;
    Fail();
  }

  // Being noreturn, it lets KindAt end without a return value. The number in the message is that
  // of the line last read.
  [[noreturn]] void Fail() const {
    throw ServiceStateError("line " + std::to_string(number_) + " is not as the service writes it");
  }

 private:
  std::string_view text_;
  std::vector<std::string_view> words_;
  int number_ = 0;
};


// A Telegram conversation is named by its ids, an IRC one by its network,
// channel and nick.
void WriteKey(std::ostringstream& out, std::string_view telegram, std::string_view irc,
              const ConversationKey& key) {
  // An empty network is what marks a Telegram key, here and for replies in WriteHead. That is why
  // reading refuses an IRC key without a network.
  if (key.network.empty()) {
    out << telegram << ' ' << key.chat_id << ' ' << key.user_id;
  } else {
    out << irc << ' ' << Hex(key.network) << ' ' << Hex(key.channel) << ' ' << Hex(key.nick);
  }
}

void WriteConversation(std::ostringstream& out, const ConversationKey& key,
                       const Conversation& conversation) {
  const DialogueState& dialogue = conversation.dialogue.state;
  WriteKey(out, "conversation", "irc_conversation", key);
  // Eight words follow the key, in the order read_conversation takes them. With the first word and
  // the key that makes 11 words for Telegram and 12 for IRC, the counts ReadStateText asks for, so
  // a new field must change all of these places.
  out << ' ' << KindLetter(conversation.kind) << ' ' << conversation.last_heard.count() << ' '
      << conversation.last_reply.count() << ' ' << (conversation.remarked ? 1 : 0) << ' '
      << dialogue.idle_ticks << ' ' << Hex(dialogue.prev_reply) << ' '
      << Hex(dialogue.input_upper) << ' ' << Hex(dialogue.reply) << '\n';
  // Chat and transcript lines carry no key: they belong to the last conversation line above them,
  // so nothing may come between that would start another conversation.
  for (const ChatLine& line : conversation.dialogue.chat.Lines()) {
    out << "chat " << (line.speaker == Speaker::kUser ? 'u' : 'b') << ' ' << Hex(line.text)
        << '\n';
  }
  for (const std::string& line : conversation.dialogue.transcript.Lines()) {
    out << "transcript " << Hex(line) << '\n';
  }
}

// The lines both files start with: which file, its generation, the
// counters and every reply not sent yet.
void WriteHead(std::ostringstream& out, std::string_view kind, const ServiceState& state) {
  out << "besedka-bot " << kind << ' ' << kVersion << '\n';
  out << "generation " << state.generation << '\n';
  out << "next_update " << state.next_update_id << '\n';
  out << "next_reply " << state.next_reply_id << '\n';
  // Migrations and replies are written in full even among the changes, because ApplyServiceChanges
  // replaces both lists instead of merging them.
  for (const auto& [from, to] : state.migrated_chats) {
    out << "migrated " << from << ' ' << to << '\n';
  }
  for (const OutgoingReply& reply : state.replies) {
    if (reply.network.empty()) {
      out << "reply " << reply.id << ' ' << reply.chat_id << ' ' << KindLetter(reply.chat_kind)
          << ' ' << reply.reply_to_message_id << ' ' << Hex(reply.text) << '\n';
    } else {
      out << "irc_reply " << reply.id << ' ' << Hex(reply.network) << ' '
          << KindLetter(reply.chat_kind) << ' ' << Hex(reply.channel) << ' ' << Hex(reply.nick)
          << ' ' << Hex(reply.text) << '\n';
    }
  }
}

// Either file as written: the state, and for the changes the conversations
// they close.
struct StateText {
  ServiceState state;
  // Stays empty for a whole state, where a closed line is an error.
  std::vector<ConversationKey> closed;
};

StateText ReadStateText(std::string_view text, std::string_view kind) {
  StateText read;
  ServiceState& state = read.state;
  LineReader reader(text);
  if (!reader.Next() || reader.Words() != 3 || reader.Word(0) != "besedka-bot" ||
      reader.Word(1) != kind || (reader.Word(2) != "1" && reader.Word(2) != kVersion)) {
    reader.Fail();
  }
  // Reads the rest of a conversation's line from word at on.
  const auto read_conversation = [&](const ConversationKey& key, std::size_t at) {
    // A std::map does not move its elements when others are added, so the pointer stays good while
    // the chat and transcript lines that follow are read.
    Conversation* read_one = &state.conversations[key];
    read_one->kind = reader.KindAt(at);
    read_one->last_heard = ServiceTime(reader.NumberAt<std::int64_t>(at + 1));
    read_one->last_reply = ServiceTime(reader.NumberAt<std::int64_t>(at + 2));
    read_one->remarked = reader.NumberAt<int>(at + 3) != 0;
    DialogueState& dialogue = read_one->dialogue.state;
    dialogue.idle_ticks = reader.NumberAt<std::int32_t>(at + 4);
    dialogue.prev_reply = reader.TextAt(at + 5);
    dialogue.input_upper = reader.TextAt(at + 6);
    dialogue.reply = reader.TextAt(at + 7);
    return read_one;
  };
  const auto irc_key = [&] {
    ConversationKey key = ConversationKey::OnIrc(reader.TextAt(1), reader.TextAt(2), reader.TextAt(3));
    if (key.network.empty()) reader.Fail();
    return key;
  };
  const bool changes = kind == kChangesKind;
  Conversation* conversation = nullptr;
  bool ended = false;
  while (reader.Next()) {
    // Nothing may follow the end line, not even an empty line.
    if (ended) reader.Fail();
    // A line is known by its first word and its count together: a "reply" of five words matches no
    // branch and ends in the last else, which fails. The order of the head's lines is not checked.
    if (reader.Is("generation", 2)) {
      state.generation = reader.NumberAt<std::uint64_t>(1);
    } else if (reader.Is("next_update", 2)) {
      state.next_update_id = reader.NumberAt<std::int64_t>(1);
    } else if (reader.Is("next_reply", 2)) {
      state.next_reply_id = reader.NumberAt<std::uint64_t>(1);
    } else if (reader.Is("reply", 6)) {
      OutgoingReply reply;
      reply.id = reader.NumberAt<std::uint64_t>(1);
      reply.chat_id = reader.NumberAt<std::int64_t>(2);
      reply.chat_kind = reader.KindAt(3);
      reply.reply_to_message_id = reader.NumberAt<std::int64_t>(4);
      reply.text = reader.TextAt(5);
      state.replies.push_back(std::move(reply));
    } else if (reader.Is("irc_reply", 7)) {
      OutgoingReply reply;
      reply.id = reader.NumberAt<std::uint64_t>(1);
      reply.network = reader.TextAt(2);
      reply.chat_kind = reader.KindAt(3);
      reply.channel = reader.TextAt(4);
      reply.nick = reader.TextAt(5);
      reply.text = reader.TextAt(6);
      // The channel may be empty, the nick and the network may not.
      if (reply.network.empty() || reply.nick.empty()) reader.Fail();
      state.replies.push_back(std::move(reply));
    } else if (reader.Is("migrated", 3)) {
      state.migrated_chats[reader.NumberAt<std::int64_t>(1)] = reader.NumberAt<std::int64_t>(2);
    } else if (reader.Is("conversation", 11)) {
      conversation = read_conversation(
          {reader.NumberAt<std::int64_t>(1), reader.NumberAt<std::int64_t>(2)}, 3);
    } else if (reader.Is("irc_conversation", 12)) {
      // An IRC key takes three words after the first, so the rest starts at word 4, against 3 for
      // Telegram's two ids.
      conversation = read_conversation(irc_key(), 4);
    } else if (reader.Is("chat", 3) && conversation != nullptr) {
      const std::string_view speaker = reader.Word(1);
      if (speaker != "u" && speaker != "b") reader.Fail();
      conversation->dialogue.chat.Add(reader.TextAt(2),
                                      speaker == "u" ? Speaker::kUser : Speaker::kProgram);
    } else if (reader.Is("transcript", 2) && conversation != nullptr) {
      conversation->dialogue.transcript.Add(reader.TextAt(1));
    } else if (changes && reader.Is("closed", 3)) {
      read.closed.push_back({reader.NumberAt<std::int64_t>(1), reader.NumberAt<std::int64_t>(2)});
    } else if (changes && reader.Is("irc_closed", 4)) {
      read.closed.push_back(irc_key());
    } else if (reader.Is(kEnd, 1)) {
      ended = true;
    } else {
      reader.Fail();
    }
  }
  // A file without its last line was cut short: never the case after a
  // durable replace, so it is someone else's.
  if (!ended) reader.Fail();
  return read;
}

}  // namespace

std::string WriteServiceState(const ServiceState& state) {
  std::ostringstream out;
  WriteHead(out, kStateKind, state);
  for (const auto& [key, conversation] : state.conversations) {
    WriteConversation(out, key, conversation);
  }
  out << kEnd << '\n';
  return std::move(out).str();
}

ServiceState ReadServiceState(std::string_view text) {
  return std::move(ReadStateText(text, kStateKind).state);
}

std::string WriteServiceChanges(const ServiceState& state,
                                const std::set<ConversationKey>& changed,
                                const std::set<ConversationKey>& closed) {
  std::ostringstream out;
  WriteHead(out, kChangesKind, state);
  for (const ConversationKey& key : changed) {
    // A changed key whose conversation is no longer in the state writes no line here; its end is
    // told by closed.
    const auto found = state.conversations.find(key);
    if (found != state.conversations.end()) WriteConversation(out, key, found->second);
  }
  for (const ConversationKey& key : closed) {
    WriteKey(out, "closed", "irc_closed", key);
    out << '\n';
  }
  out << kEnd << '\n';
  return std::move(out).str();
}

bool ApplyServiceChanges(std::string_view text, ServiceState& state) {
  // The whole text is read before state is touched, so a throw leaves state as it was.
  StateText changes = ReadStateText(text, kChangesKind);
  if (changes.state.generation != state.generation) return false;
  // Closings come before changes: a conversation closed and begun again is in both lists and must
  // survive with its new content. The other order would erase it.
  for (const ConversationKey& key : changes.closed) state.conversations.erase(key);
  for (auto& [key, conversation] : changes.state.conversations) {
    // A changed conversation replaces the old one whole, chat and transcript included; those not
    // named stay as they are.
    state.conversations[key] = std::move(conversation);
  }
  state.next_update_id = changes.state.next_update_id;
  state.next_reply_id = changes.state.next_reply_id;
  // Replaced, not merged: a reply that was sent after the whole state was written must not come
  // back.
  state.replies = std::move(changes.state.replies);
  state.migrated_chats = std::move(changes.state.migrated_chats);
  return true;
}

}  // namespace besedka
