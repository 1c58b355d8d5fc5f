// WhatsApp's exported chat: messages from their lines, and what each is.
#include <algorithm>
#include <cstdint>
#include <string>

#include "knowledge/input_text.h"
#include "knowledge/readers.h"
#include "knowledge/whatsapp_lines.h"

namespace besedka::knowledge {
namespace {

class WhatsAppReader : public LineReader {
 public:
  explicit WhatsAppReader(ConversationBuilder& builder) : builder_(builder) {}

  void Line(std::string_view utf8, std::uint32_t number) override {
    WhatsAppHeader header;
    if (ParseWhatsAppHeader(utf8, &header)) {
      Flush();
      builder_.CountMessage();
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
        builder_.PassOver(PassReason::kServiceMessage);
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

  void Finish() override { Flush(); }

 private:
  void Flush() {
    if (!pending_) return;
    pending_ = false;
    const std::uint32_t speaker = builder_.SpeakerOf("", SkipInvisibleMarks(sender_));
    // The iPhone app marks its notices and attachments with a direction mark
    // before their text; the Android app writes them as they are.
    const bool marked = StartsWithInvisibleMark(text_);
    std::string_view text = WithoutEditNote(SkipInvisibleMarks(text_));
    // An attachment with a caption: the notice on the first line, the
    // caption after it.
    const std::size_t line_end = text.find('\n');
    if (line_end != std::string_view::npos && IsMediaNotice(text.substr(0, line_end))) {
      text.remove_prefix(line_end + 1);
    }
    if (IsMediaNotice(text) || IsPoll(text)) {
      builder_.PassOver(PassReason::kNoText);
      builder_.MessageWithoutText(speaker, time_, place_);
    } else if (IsDeletedNotice(text)) {
      builder_.PassOver(PassReason::kDeleted);
      builder_.MessageWithoutText(speaker, time_, place_);
    } else if (marked) {
      builder_.PassOver(PassReason::kServiceMessage);
    } else {
      ChatMessage message;
      message.speaker = speaker;
      message.time = time_;
      message.text = text;
      message.place = place_;
      builder_.Message(message);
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
