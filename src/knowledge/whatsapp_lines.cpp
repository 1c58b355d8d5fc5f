// The shapes of WhatsApp's lines: the head of a message, its date and time,
// and the notices the apps write in place of text.
#include "knowledge/whatsapp_lines.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "knowledge/conversation_builder.h"

namespace besedka::knowledge {
namespace {

// Marks that stand before a line or a notice and show nothing: the
// direction marks and embeddings, and a byte order mark.
std::size_t InvisibleMarkLength(std::string_view text) {
  // Each mark known here takes three bytes in UTF-8, so a shorter text cannot start with one, and
  // the three reads below stay in range.
  if (text.size() < 3) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  // These are U+200E, U+200F and U+202A to U+202E.
  if (b0 == 0xE2 && b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) {
    return 3;
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;  // isolates
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;
  return 0;
}

// Blanks, and the no-break spaces that newer exports put before AM and PM.
std::size_t SpaceLength(std::string_view text) {
  if (!text.empty() && text[0] == ' ') return 1;
  if (text.substr(0, 2) == "\xC2\xA0") return 2;      // U+00A0
  if (text.substr(0, 3) == "\xE2\x80\xAF") return 3;  // U+202F
  return 0;
}

// Reads a line from left to right by shortening a view of what is still unread. A Take that fails
// moves nothing, so alternatives can be tried in turn. A copy costs little and serves to look
// ahead without losing the place.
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
    // Digits read before a failure stay taken, so a caller has to give up on false. Digits past
    // max_digits stay unread: with a limit of 4, "12345" gives 1234 and leaves "5" for the next
    // step to refuse.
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

// When no spelling matches, neither the cursor nor pm is changed. Mixed case such as "Pm" is not
// taken.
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

// Quotation marks, either way round: the straight one, « », “ ” and „.
std::size_t QuoteLength(std::string_view text) {
  // The text must not be empty here; EndsInQuotation calls this only with at least one byte left.
  if (text[0] == '"') return 1;
  for (std::string_view quote :
       {"\xC2\xAB", "\xC2\xBB", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"}) {
    if (text.substr(0, quote.size()) == quote) return quote.size();
  }
  return 0;
}

// Whether the end of text stands inside quotation marks: an odd number of
// them before it. Counting them either way round serves every style of
// quoting, „so“ and «so» and “so” alike.
bool EndsInQuotation(std::string_view text) {
  bool inside = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t quote = QuoteLength(text.substr(i));
    // Each mark flips the state. A single byte step elsewhere is enough, since no byte inside a
    // UTF-8 character looks like the start of a quotation mark.
    inside = inside != (quote > 0);
    i += quote > 0 ? quote : 1;
  }
  return inside;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string_view WithoutTrailingBlanksAndMarks(std::string_view text) {
  for (;;) {
    // Blanks and marks may alternate at the end, so both are tried again after each cut.
    if (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
      text.remove_suffix(1);
    } else if (text.size() >= 3 && InvisibleMarkLength(text.substr(text.size() - 3)) == 3) {
      text.remove_suffix(3);
    } else {
      return text;
    }
  }
}

}  // namespace

std::string_view SkipInvisibleMarks(std::string_view text) {
  while (const std::size_t length = InvisibleMarkLength(text)) text.remove_prefix(length);
  return text;
}

bool StartsWithInvisibleMark(std::string_view text) { return InvisibleMarkLength(text) > 0; }

// Accepts "[31.12.2023, 23:59:59] Anna: text" and "12/31/23, 11:59 PM - Anna: text". The header is
// written only after the last check, so a false result leaves it as it was. The date's numbers are
// not checked against a calendar here; SecondsBetween does that.
bool ParseWhatsAppHeader(std::string_view line, WhatsAppHeader* header) {
  Cursor cursor(SkipInvisibleMarks(line));
  const bool bracketed = cursor.Take('[');
  int a = 0, b = 0, c = 0;
  // Up to four digits, because the year may come first, as in "2023-12-31".
  if (!cursor.Number(1, 4, &a)) return false;
  char separator = 0;
  for (const char s : {'.', '/', '-'}) {
    if (cursor.Take(s)) separator = s;
    if (separator != 0) break;
  }
  // The same separator must stand in both places, so "1.2/23" is no date.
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
    // The look ahead runs on a copy because the blanks may belong to the dash instead. In "23:59 -
    // Anna" no day period follows, and the cursor must still stand before the blank that the dash
    // form demands.
    Cursor period = cursor;
    period.Spaces();
    bool pm = false;
    if (TakeDayPeriod(period, &pm)) {
      cursor = period;
      // The remainder brings 12 AM to 0 and 12 PM to 12, while 11 PM becomes 23.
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
  header->date[0] = a;
  header->date[1] = b;
  header->date[2] = c;
  header->seconds_of_day = hour * 3600 + minute * 60 + second;
  const std::string_view rest = cursor.Rest();
  std::size_t colon = rest.find(": ");
  // A message with no text may end right after the sender's colon, without the blank.
  if (colon == std::string_view::npos && !rest.empty() && rest.back() == ':') {
    colon = rest.size() - 1;
  }
  // A colon inside an open quotation belongs to a quoted name, not to a sender: in 'Anna changed
  // the subject to "Trip: day 1"' one mark stands before it, so the whole rest is a system line.
  header->system =
      colon == std::string_view::npos || colon == 0 || EndsInQuotation(rest.substr(0, colon));
  header->sender = header->system ? std::string_view() : rest.substr(0, colon);
  // For "Anna:" colon + 2 is one past the size, where substr would throw; the limit gives an empty
  // text instead.
  header->text = header->system ? rest : rest.substr(std::min(rest.size(), colon + 2));
  return true;
}

std::int64_t SecondsBetween(const WhatsAppHeader& before, const WhatsAppHeader& after) {
  using namespace std::chrono;
  // Equal dates need no reading of their order. A time that runs backwards gives kUnknownTime.
  if (std::equal(before.date, before.date + 3, after.date)) {
    const int seconds = after.seconds_of_day - before.seconds_of_day;
    return seconds >= 0 ? seconds : kUnknownTime;
  }
  // The date's readings: the day first, the month first, or the year first.
  const auto read = [](const WhatsAppHeader& header, int order) -> year_month_day {
    const auto [a, b, c] = header.date;
    const int full_year = c < 100 ? 2000 + c : c;
    if (order == 0) return year(full_year) / b / a;
    if (order == 1) return year(full_year) / a / b;
    return year(a) / b / c;
  };
  std::int64_t soonest = kUnknownTime;
  // The order of day, month and year is not known, so the shortest gap that does not run backwards
  // wins. From 01/02/23 to 02/02/23 at the same hour the readings give 1, 31 and 365 days, and the
  // result is 86400.
  for (int order = 0; order < 3; ++order) {
    const year_month_day from = read(before, order);
    const year_month_day to = read(after, order);
    // An order counts only if both dates exist in it; 31/12/23 cannot be read month first.
    if (!from.ok() || !to.ok()) continue;
    const std::int64_t seconds =
        static_cast<std::int64_t>((sys_days(to) - sys_days(from)).count()) * 86400 +
        after.seconds_of_day - before.seconds_of_day;
    if (seconds >= 0 && (soonest == kUnknownTime || seconds < soonest)) soonest = seconds;
  }
  return soonest;
}

bool IsMediaNotice(std::string_view text) {
  // Within angle brackets a word may stand anywhere, and cut stems cover several endings. Without
  // brackets, the phrases below count only at the very end of the text.
  if (!text.empty() && text.front() == '<' && text.back() == '>') {
    for (std::string_view word :
         {"omitted", "attached", "Media", "медиа", "Медиа", "прикреплено", "отсутству", "опущен"}) {
      if (Contains(text, word)) return true;
    }
  }
  for (std::string_view end :
       {" omitted", " отсутствует", " отсутствуют", " опущено", " опущен", "(file attached)",
        "(файл добавлен)", "(файл прикреплён)", "(файл прикреплен)"}) {
    if (EndsWith(text, end)) return true;
  }
  return text == "null";
}

// The whole text must equal a notice, so a message that merely quotes one among other words is
// kept apart.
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

bool IsPoll(std::string_view text) {
  const std::size_t line_end = text.find('\n');
  if (line_end == std::string_view::npos) return false;
  const std::string_view first = WithoutTrailingBlanksAndMarks(text.substr(0, line_end));
  if (first != "ОПРОС:" && first != "POLL:") return false;
  // Every pass starts on a line break, so at + 1 is at most the text's size, where substr gives an
  // empty line. One option line is enough, but the title alone is not.
  for (std::size_t at = line_end; at != std::string_view::npos; at = text.find('\n', at + 1)) {
    const std::string_view line = SkipInvisibleMarks(text.substr(at + 1));
    if (line.rfind("ВАРИАНТ:", 0) == 0 || line.rfind("OPTION:", 0) == 0) return true;
  }
  return false;
}

std::string_view WithoutEditNote(std::string_view text) {
  // The note is looked for at the very end, so blanks and marks after it must go first. The second
  // trim removes those before it: "Hi <edited>" becomes "Hi", and a text that is only a note
  // becomes empty.
  text = WithoutTrailingBlanksAndMarks(text);
  for (std::string_view note :
       {"<This message was edited>", "<Edited>", "<edited>", "<Это сообщение было изменено>",
        "<Это сообщение изменено>", "<Сообщение было изменено>", "<Сообщение изменено>",
        "<Изменено>", "<изменено>"}) {
    if (EndsWith(text, note)) {
      return WithoutTrailingBlanksAndMarks(text.substr(0, text.size() - note.size()));
    }
  }
  return text;
}

}  // namespace besedka::knowledge
