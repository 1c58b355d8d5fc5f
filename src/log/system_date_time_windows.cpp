// The local date and time in the user's regional formats, for the log block:
// GetDateFormatEx with the short date format, GetTimeFormatEx with the long
// time format.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "text/cp1251.h"
#include "log/date_time_source.h"
#include "log/regional_format.h"

namespace besedka {
namespace {

// Invisible marks that steer the direction of text: they have no place in
// a Windows-1251 log.
bool IsFormatMark(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Blanks other than the no-break space, which Windows-1251 has.
bool IsOtherBlank(char32_t c) {
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Formatted text as Windows-1251: digits of other scripts become ASCII
// digits, invisible direction marks go, and blanks the code page lacks
// become plain blanks.
std::string ToLogText(std::wstring text) {
  std::wstring folded(text.size() * 2 + 1, L'\0');
  const int folded_size = FoldStringW(MAP_FOLDDIGITS, text.data(), static_cast<int>(text.size()),
                                      folded.data(), static_cast<int>(folded.size()));
  if (folded_size > 0) {
    folded.resize(static_cast<std::size_t>(folded_size));
    text = std::move(folded);
  }
  std::string log_text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    if (IsFormatMark(c)) continue;
    log_text += IsOtherBlank(c) ? ' ' : UnicodeToCp1251(c);
  }
  return log_text;
}

// The long time format with minutes and seconds of two digits each, as the
// log writes them whatever the settings; the hour stays as they ask.
std::wstring LogTimeFormat(std::wstring_view format) {
  std::wstring result;
  for (std::size_t i = 0; i < format.size();) {
    const wchar_t c = format[i];
    std::size_t end = i + 1;
    if (c == L'\'') {
      // Quoted text up to the closing quote.
      while (end < format.size() && format[end] != L'\'') ++end;
      if (end < format.size()) ++end;
    } else {
      while (end < format.size() && format[end] == c) ++end;
    }
    std::wstring_view piece = format.substr(i, end - i);
    if ((c == L'm' || c == L's') && piece.size() == 1) {
      result.append(2, c);
    } else {
      result += piece;
    }
    i = end;
  }
  return result;
}

// The locale "ru_RU" (or "ru_RU.UTF-8") as Windows names it: "ru-RU".
std::wstring WindowsLocaleName(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  std::wstring wide;
  for (char c : name) wide += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

// nullptr is the user's own locale.
std::string FormatDate(const SYSTEMTIME& date, const wchar_t* locale) {
  wchar_t text[128];
  const int size = GetDateFormatEx(locale, DATE_SHORTDATE, &date, nullptr, text, 128, nullptr);
  if (size <= 0) return {};
  return ToLogText(std::wstring(text, static_cast<std::size_t>(size - 1)));
}

std::string FormatTime(const SYSTEMTIME& time, const wchar_t* locale) {
  wchar_t format[128];
  if (GetLocaleInfoEx(locale, LOCALE_STIMEFORMAT, format, 128) <= 0) return {};
  const std::wstring log_format = LogTimeFormat(format);
  wchar_t text[128];
  const int size = GetTimeFormatEx(locale, 0, &time, log_format.c_str(), text, 128);
  if (size <= 0) return {};
  return ToLogText(std::wstring(text, static_cast<std::size_t>(size - 1)));
}

// A date and time that exist: the conversion refuses the 30th of February.
bool IsValid(const SYSTEMTIME& moment) {
  FILETIME unused;
  return SystemTimeToFileTime(&moment, &unused) != 0;
}

class SystemDateTimeSource : public DateTimeSource {
 public:
  std::string ShortDate() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatDate(now, LOCALE_NAME_USER_DEFAULT);
  }

  std::string LongTime() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatTime(now, LOCALE_NAME_USER_DEFAULT);
  }
};

}  // namespace

std::string FormatLogDate(int year, int month, int day, std::string_view locale_name) {
  SYSTEMTIME date = {};
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  if (!IsValid(date)) return {};
  return FormatDate(date, WindowsLocaleName(locale_name).c_str());
}

std::string FormatLogTime(int hour, int minute, int second, std::string_view locale_name) {
  SYSTEMTIME time = {};
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  if (!IsValid(time)) return {};
  return FormatTime(time, WindowsLocaleName(locale_name).c_str());
}

std::unique_ptr<DateTimeSource> MakeSystemDateTimeSource() {
  return std::make_unique<SystemDateTimeSource>();
}

}  // namespace besedka
