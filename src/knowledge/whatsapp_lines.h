// The lines of WhatsApp's exported chat, as its Android and iPhone apps
// write them in any language: "12.03.2024, 21:15 - Оля: текст" and
// "[12.03.2024, 21:15:07] Оля: текст", with two- or four-digit years, "/" or
// "-" in dates, 12-hour times with AM or PM, and the invisible marks that
// WhatsApp puts before lines, attachments and notices.
#pragma once

#include <cstdint>
#include <string_view>

namespace besedka::knowledge {

// The head of a line that starts a message or a system line.
struct WhatsAppHeader {
  // The date's numbers as written: day, month and year in the order of the
  // phone's language, or the year first when it has four digits.
  int date[3] = {0, 0, 0};
  int seconds_of_day = 0;
  // Empty for a system line ("Оля добавил(а) Петю").
  std::string_view sender;
  std::string_view text;
  bool system = false;
};

// Whether the line starts a message or a system line, and its head.
// A sender is the text before the first ": ", unless that ": " stands in
// quotation marks: a system line quotes the names it changes ("Вы изменили
// название группы с "Дача 2027" на "Дача: лето 2027""), a person's name is
// never cut by its own quotes.
bool ParseWhatsAppHeader(std::string_view line, WhatsAppHeader* header);

// Seconds from the line `before` to the line `after`, both read in the same
// order of day and month: the one that puts `after` soonest after `before`,
// since consecutive messages are close in time. kUnknownTime when no
// reading puts it after.
std::int64_t SecondsBetween(const WhatsAppHeader& before, const WhatsAppHeader& after);

// The invisible marks a line or notice starts with, skipped.
std::string_view SkipInvisibleMarks(std::string_view text);
// Whether the text starts with an invisible mark: the iPhone app marks its
// notices and attachments so.
bool StartsWithInvisibleMark(std::string_view text);

// What the apps write in place of an attachment that the export left out,
// or beside one it holds: "<Без медиафайлов>", "image omitted",
// "IMG-20240312-WA0001.jpg (файл добавлен)" ...
bool IsMediaNotice(std::string_view text);
// "Это сообщение удалено", "This message was deleted" ...
bool IsDeletedNotice(std::string_view text);
// A poll: its first line "ОПРОС:" or "POLL:", the question, and its
// options, each a line "ВАРИАНТ: ..." or "OPTION: ...".
bool IsPoll(std::string_view text);
// The text without the note the apps put after an edited message, in any
// of its wordings: "<Сообщение изменено>", "<This message was edited>" ...
std::string_view WithoutEditNote(std::string_view text);

}  // namespace besedka::knowledge
