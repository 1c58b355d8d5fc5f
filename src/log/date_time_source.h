// The current date and time as the log block writes them.
#pragma once

#include <memory>
#include <string>

namespace besedka {

class DateTimeSource {
 public:
  virtual ~DateTimeSource() = default;

  // Today's date in the system's short date format, Windows-1251.
  virtual std::string ShortDate() = 0;

  // The time now in the system's long time format without a time zone,
  // Windows-1251.
  virtual std::string LongTime() = 0;
};

// The local clock and the system's regional formats (the user's regional
// settings on Windows, QLocale::system() elsewhere), the time without its
// time zone, as FormatLogDate and FormatLogTime in log/regional_format.h
// write them for a named locale.
std::unique_ptr<DateTimeSource> MakeSystemDateTimeSource();

}  // namespace besedka
