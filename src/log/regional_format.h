// The date and time of the log block in a named locale's regional formats.
#pragma once

#include <string>
#include <string_view>

namespace besedka {

// The date in the short date format of the locale named like "ru_RU"
// (language, then territory), Windows-1251: "13.12.2024" for ru_RU. An
// invalid date gives the empty text.
std::string FormatLogDate(int year, int month, int day,
                          std::string_view locale_name);

// The time in the long time format of the locale, without a time zone,
// Windows-1251: the hour with a leading zero only when the format asks for
// one, minutes and seconds of two digits, and the AM/PM designator of
// 12-hour locales: "9:05:07" for ru_RU, "9:05:07 AM" for en_US. The formats
// are the system's locale data (Qt's on Linux, Windows' own on Windows), so
// they may differ between systems. An invalid time gives the empty text.
std::string FormatLogTime(int hour, int minute, int second,
                          std::string_view locale_name);

}  // namespace besedka
