// WhatsApp's exported chat text, as its Android and iPhone apps write it in
// any language: "12.03.2024, 21:15 - Оля: текст" and
// "[12.03.2024, 21:15:07] Оля: текст", with two- or four-digit years, "/" or
// "-" in dates, 12-hour times with AM or PM, and the invisible marks that
// WhatsApp puts before lines, attachments and notices.
#include <array>
#include <cstdint>
#include <string>

#include "knowledge/readers.h"

namespace besedka::knowledge {
namespace {

// Marks that stand before a line or a notice and show nothing: the
// direction marks and embeddings, and a byte order mark.
std::size_t InvisibleMarkLength(std::string_view text) {
  if (text.size() < 3) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  if (b0 == 0xE2 && b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) {
    return 3;
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;  // isolates
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;
  return 0;
}

std::string_view SkipInvisibleMarks(std::string_view text) {
  while (const std::size_t length = InvisibleMarkLength(text)) text.remove_prefix(length);
  return text;
}

// Blanks, and the no-break spaces that newer exports put before AM and PM.
std::size_t SpaceLength(std::string_view text) {
  if (!text.empty() && text[0] == ' ') return 1;
  if (text.substr(0, 2) == "\xC2\xA0") return 2;      // U+00A0
  if (text.substr(0, 3) == "\xE2\x80\xAF") return 3;  // U+202F
  return 0;
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool Take(char c) {
    if (text_.empty() || text_[0] != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  bool Take(std::string_view word) {
    if (text_.substr(0, word.size()) != word) return false;
    text_.remove_prefix(word.size());
    return true;
  }
  // A number of min_digits to max_digits digits.
  bool Number(int min_digits, int max_digits, int* value) {
    int digits = 0;
    *value = 0;
    while (digits < max_digits && !text_.empty() && text_[0] >= '0' && text_[0] <= '9') {
      *value = *value * 10 + (text_[0] - '0');
      text_.remove_prefix(1);
      ++digits;
    }
    return digits >= min_digits;
  }
  int Spaces() {
    int count = 0;
    while (const std::size_t length = SpaceLength(text_)) {
      text_.remove_prefix(length);
      ++count;
    }
    return count;
  }
  std::string_view Rest() const { return text_; }

 private:
  std::string_view text_;
};

struct Header {
  std::int64_t time = 0;  // seconds, only compared within one date
  std::string_view sender;  // empty for a system line
  std::string_view text;
  bool system = false;
};

bool TakeDayPeriod(Cursor& cursor, bool* pm) {
  for (std::string_view am : {"AM", "am", "a.m.", "A.M."}) {
    if (cursor.Take(am)) {
      *pm = false;
      return true;
    }
  }
  for (std::string_view pm_word : {"PM", "pm", "p.m.", "P.M."}) {
    if (cursor.Take(pm_word)) {
      *pm = true;
      return true;
    }
  }
  return false;
}

bool ParseHeader(std::string_view line, Header* header) {
  Cursor cursor(SkipInvisibleMarks(line));
  const bool bracketed = cursor.Take('[');
  int a = 0, b = 0, c = 0;
  if (!cursor.Number(1, 4, &a)) return false;
  char separator = 0;
  for (const char s : {'.', '/', '-'}) {
    if (cursor.Take(s)) separator = s;
    if (separator != 0) break;
  }
  if (separator == 0 || !cursor.Number(1, 2, &b) || !cursor.Take(separator) ||
      !cursor.Number(2, 4, &c)) {
    return false;
  }
  cursor.Take(',');
  if (cursor.Spaces() == 0) return false;
  int hour = 0, minute = 0, second = 0;
  if (!cursor.Number(1, 2, &hour) || !cursor.Take(':') || !cursor.Number(2, 2, &minute)) {
    return false;
  }
  if (cursor.Take(':') && !cursor.Number(2, 2, &second)) return false;
  {
    Cursor period = cursor;
    period.Spaces();
    bool pm = false;
    if (TakeDayPeriod(period, &pm)) {
      cursor = period;
      hour = hour % 12 + (pm ? 12 : 0);
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  if (bracketed) {
    if (!cursor.Take(']') || cursor.Spaces() == 0) return false;
  } else {
    if (cursor.Spaces() == 0) return false;
    if (!cursor.Take('-') && !cursor.Take("\xE2\x80\x93")) return false;  // or an en dash
    if (cursor.Spaces() == 0) return false;
  }
  // Days only tell one date from another: the order of day, month and year
  // differs by language, but a date is written the same all through a file.
  const std::int64_t day = (static_cast<std::int64_t>(a) * 100 + b) * 10000 + c;
  header->time = day * 86400 + hour * 3600 + minute * 60 + second;
  const std::string_view rest = cursor.Rest();
  std::size_t colon = rest.find(": ");
  if (colon == std::string_view::npos && !rest.empty() && rest.back() == ':') {
    colon = rest.size() - 1;
  }
  header->system = colon == std::string_view::npos || colon == 0;
  header->sender = header->system ? std::string_view() : rest.substr(0, colon);
  header->text = header->system ? rest : rest.substr(std::min(rest.size(), colon + 2));
  return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// What the apps write in place of an attachment that the export left out,
// or beside one it holds.
bool IsMediaNotice(std::string_view text) {
  if (!text.empty() && text.front() == '<' && text.back() == '>') {
    for (std::string_view word : {"omitted", "attached", "Media", "медиа", "Медиа",
                                  "прикреплено", "отсутству"}) {
      if (Contains(text, word)) return true;
    }
  }
  for (std::string_view end : {" omitted", " отсутствует", " отсутствуют", "(file attached)",
                               "(файл добавлен)", "(файл прикреплён)", "(файл прикреплен)"}) {
    if (EndsWith(text, end)) return true;
  }
  return text == "null";
}

bool IsDeletedNotice(std::string_view text) {
  for (std::string_view notice :
       {"This message was deleted", "This message was deleted.", "You deleted this message",
        "You deleted this message.", "Это сообщение удалено", "Это сообщение удалено.",
        "Вы удалили это сообщение", "Вы удалили это сообщение.", "Данное сообщение удалено",
        "Данное сообщение удалено."}) {
    if (text == notice) return true;
  }
  return false;
}

// The text without the note newer exports put after an edited message.
std::string_view WithoutEditNote(std::string_view text) {
  for (std::string_view note : {"<This message was edited>", "<Это сообщение изменено>",
                                "<Сообщение изменено>", "<Изменено>"}) {
    if (!EndsWith(text, note)) continue;
    text.remove_suffix(note.size());
    for (;;) {
      if (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
      } else if (text.size() >= 3 && InvisibleMarkLength(text.substr(text.size() - 3)) == 3) {
        text.remove_suffix(3);
      } else {
        break;
      }
    }
    break;
  }
  return text;
}

class WhatsAppReader : public LineReader {
 public:
  explicit WhatsAppReader(ConversationBuilder& builder) : builder_(builder) {}

  void Line(std::string_view utf8, std::uint32_t number) override {
    Header header;
    if (ParseHeader(utf8, &header)) {
      Flush();
      builder_.CountMessage();
      if (header.system) {
        builder_.PassOver(PassReason::kServiceMessage);
        return;
      }
      pending_ = true;
      place_ = number;
      time_ = header.time;
      sender_.assign(header.sender);
      text_.assign(header.text);
      return;
    }
    // A line of the message above; lines before the first message (none in
    // a real export) are passed over with it.
    if (pending_) {
      text_ += '\n';
      text_ += utf8;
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
    const bool marked = InvisibleMarkLength(text_) > 0;
    std::string_view text = WithoutEditNote(SkipInvisibleMarks(text_));
    // An attachment with a caption: the notice on the first line, the
    // caption after it.
    const std::size_t line_end = text.find('\n');
    if (line_end != std::string_view::npos && IsMediaNotice(text.substr(0, line_end))) {
      text.remove_prefix(line_end + 1);
    }
    if (IsMediaNotice(text)) {
      builder_.PassOver(PassReason::kNoText);
      builder_.MessageWithoutText(speaker, place_);
    } else if (IsDeletedNotice(text)) {
      builder_.PassOver(PassReason::kDeleted);
      builder_.MessageWithoutText(speaker, place_);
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
  std::int64_t time_ = 0;
  std::string sender_;
  std::string text_;
};

}  // namespace

bool IsWhatsAppLine(std::string_view utf8) {
  Header header;
  return ParseHeader(utf8, &header);
}

std::unique_ptr<LineReader> MakeWhatsAppReader(ConversationBuilder& builder) {
  return std::make_unique<WhatsAppReader>(builder);
}

}  // namespace besedka::knowledge
