// WhatsApp's exported chat: messages from their lines, and what each is.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "knowledge/input_text.h"
#include "knowledge/ordered_work.h"
#include "knowledge/readers.h"
#include "knowledge/utterance_text.h"
#include "knowledge/whatsapp_lines.h"

namespace besedka::knowledge {
namespace {

// Messages as their lines gave them, a batch at a time, and what each is:
// worked out from its text alone, so on other threads, several batches at
// once, while the lines after them are read; the builder then takes them
// in order.
struct MessageBatch {
  static constexpr std::size_t kMessages = 4096;

  struct Message {
    std::size_t sender_begin, sender_size;  // in bytes
    std::size_t text_begin, text_size;
    std::int64_t time;
    std::uint32_t place;
  };
  enum class Kind : std::uint8_t { kNoText, kDeleted, kNotice, kText };
  // Where a piece of bytes stands: a batch moves as it is handed on.
  struct Piece {
    std::size_t begin, size;
  };
  struct Told {
    Kind kind;
    Piece speaker;            // the sender without its marks
    Piece text;               // kText: the text, without notes, and its
    std::size_t cleaned_end;  // utterance text, in cleaned, up to here
  };
  std::string_view Of(Piece piece) const {
    return std::string_view(bytes).substr(piece.begin, piece.size);
  }
  // view: a piece of bytes, or empty.
  Piece PieceOf(std::string_view view) const {
    if (view.empty()) return {0, 0};
    return {static_cast<std::size_t>(view.data() - bytes.data()), view.size()};
  }

  void Add(std::string_view sender, std::string_view text, std::int64_t time, std::uint32_t place) {
    messages.push_back(
        {bytes.size(), sender.size(), bytes.size() + sender.size(), text.size(), time, place});
    bytes += sender;
    bytes += text;
  }

  // Works out what each message is, and the utterance text of each with
  // text (on any thread).
  void Tell();

  std::string bytes;
  std::vector<Message> messages;
  std::vector<Told> told;
  std::string cleaned;
  // Counted as they are read: the messages and system lines, and the
  // system lines alone.
  std::uint64_t lines_read = 0;
  std::uint64_t system_lines = 0;
};

void MessageBatch::Tell() {
  told.reserve(messages.size());
  const std::string_view all(bytes);
  std::string part;  // the utterance text of one message
  for (const Message& message : messages) {
    const std::string_view sender = all.substr(message.sender_begin, message.sender_size);
    const std::string_view whole = all.substr(message.text_begin, message.text_size);
    Told told_message{Kind::kText, PieceOf(SkipInvisibleMarks(sender)), {0, 0}, cleaned.size()};
    // The iPhone app marks its notices and attachments with a direction mark
    // before their text; the Android app writes them as they are.
    const bool marked = StartsWithInvisibleMark(whole);
    std::string_view text = WithoutEditNote(SkipInvisibleMarks(whole));
    // An attachment with a caption: the notice on the first line, the
    // caption after it.
    const std::size_t line_end = text.find('\n');
    if (line_end != std::string_view::npos && IsMediaNotice(text.substr(0, line_end))) {
      text.remove_prefix(line_end + 1);
    }
    if (IsMediaNotice(text) || IsPoll(text)) {
      told_message.kind = Kind::kNoText;
    } else if (IsDeletedNotice(text)) {
      told_message.kind = Kind::kDeleted;
    } else if (marked) {
      told_message.kind = Kind::kNotice;
    } else {
      told_message.text = PieceOf(text);
      part.clear();
      AppendUtteranceText(text, part);
      cleaned += part;
      told_message.cleaned_end = cleaned.size();
    }
    told.push_back(told_message);
  }
}

class WhatsAppReader : public LineReader {
 public:
  explicit WhatsAppReader(ConversationBuilder& builder) : builder_(builder) {}

  void Line(std::string_view utf8, std::uint32_t number) override {
    WhatsAppHeader header;
    if (ParseWhatsAppHeader(utf8, &header)) {
      Flush();
      ++batches_.Filling().lines_read;
      // Only differences of time count: the first line is at 0. A line
      // dated before the one above joins nothing.
      if (!has_dated_) {
        time_ = 0;
      } else if (const std::int64_t since = SecondsBetween(last_dated_, header);
                 since == kUnknownTime) {
        time_ = kUnknownTime;
      } else {
        time_ = (time_ == kUnknownTime ? 0 : time_) + since;
      }
      has_dated_ = true;
      last_dated_ = header;
      last_dated_.sender = last_dated_.text = {};  // of this line only
      if (header.system) {
        ++batches_.Filling().system_lines;
        return;
      }
      pending_ = true;
      place_ = number;
      sender_.assign(header.sender);
      text_.assign(header.text);
      return;
    }
    // A line of the message above; lines before the first message (none in
    // a real export) are passed over with it. Past kLongestItemRead bytes,
    // a message is not read on: it is far too long to be taught anyway.
    if (pending_ && text_.size() < kLongestItemRead) {
      text_ += '\n';
      text_.append(utf8.substr(0, kLongestItemRead - std::min(text_.size(), kLongestItemRead)));
    }
  }

  void Finish() override {
    Flush();
    batches_.Drain();
  }

 private:
  // The message read so far waits in the batch; a full batch is handed on.
  void Flush() {
    if (!pending_) return;
    pending_ = false;
    MessageBatch& batch = batches_.Filling();
    batch.Add(sender_, text_, time_, place_);
    if (batch.messages.size() == MessageBatch::kMessages) batches_.Hand();
  }

  // The builder takes the messages of a batch told, in order.
  void Apply(const MessageBatch& batch) {
    for (std::uint64_t i = 0; i < batch.lines_read; ++i) builder_.CountMessage();
    for (std::uint64_t i = 0; i < batch.system_lines; ++i) {
      builder_.PassOver(PassReason::kServiceMessage);
    }
    for (std::size_t i = 0; i < batch.messages.size(); ++i) {
      const MessageBatch::Message& read = batch.messages[i];
      const MessageBatch::Told& told = batch.told[i];
      const std::uint32_t speaker = builder_.SpeakerOf("", batch.Of(told.speaker));
      switch (told.kind) {
        case MessageBatch::Kind::kNoText:
          builder_.PassOver(PassReason::kNoText);
          builder_.MessageWithoutText(speaker, read.time, read.place);
          break;
        case MessageBatch::Kind::kDeleted:
          builder_.PassOver(PassReason::kDeleted);
          builder_.MessageWithoutText(speaker, read.time, read.place);
          break;
        case MessageBatch::Kind::kNotice:
          builder_.PassOver(PassReason::kServiceMessage);
          break;
        case MessageBatch::Kind::kText: {
          ChatMessage message;
          message.speaker = speaker;
          message.time = read.time;
          message.text = batch.Of(told.text);
          message.place = read.place;
          const std::size_t cleaned_begin = i == 0 ? 0 : batch.told[i - 1].cleaned_end;
          builder_.Message(message, std::string_view(batch.cleaned)
                                        .substr(cleaned_begin, told.cleaned_end - cleaned_begin));
          break;
        }
      }
    }
  }

  ConversationBuilder& builder_;
  bool pending_ = false;
  std::uint32_t place_ = 0;
  // The last line with a date, and its time.
  bool has_dated_ = false;
  WhatsAppHeader last_dated_;
  std::int64_t time_ = kUnknownTime;
  std::string sender_;
  std::string text_;
  BatchesAhead<MessageBatch> batches_{[](MessageBatch& batch) { batch.Tell(); },
                                      [this](const MessageBatch& batch) { Apply(batch); }};
};

}  // namespace

bool IsWhatsAppLine(std::string_view utf8) {
  WhatsAppHeader header;
  return ParseWhatsAppHeader(utf8, &header);
}

std::unique_ptr<LineReader> MakeWhatsAppReader(ConversationBuilder& builder) {
  return std::make_unique<WhatsAppReader>(builder);
}

}  // namespace besedka::knowledge
