// The date and time of the log block in regional formats.
#include "log/regional_format.h"

#include <gtest/gtest.h>

#include <memory>

#include "cp1251_literals.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

TEST(RegionalFormatTest, ShortDate) {
  const struct {
    const char* locale;
    const char* date;
  } cases[] = {
      {"ru_RU", "13.12.2024"},
      {"en_US", "12/13/24"},
      {"de_DE", "13.12.24"},
      {"ar_EG", "13/12/2024"},  // native digits and direction marks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(FormatLogDate(2024, 12, 13, c.locale), c.date);
  }
  EXPECT_EQ(FormatLogDate(2024, 2, 30, "ru_RU"), "");
}

TEST(RegionalFormatTest, LongTimeWithoutTimeZone) {
  const struct {
    const char* locale;
    int hour, minute, second;
    const char* time;
  } cases[] = {
      {"ru_RU", 9, 5, 7, "9:05:07"},
      {"ru_RU", 0, 0, 0, "0:00:00"},
      {"ru_RU", 23, 59, 58, "23:59:58"},
      {"en_US", 9, 5, 7, "9:05:07 AM"},
      {"en_US", 21, 5, 7, "9:05:07 PM"},
      {"en_US", 0, 30, 0, "12:30:00 AM"},
      {"de_DE", 9, 5, 7, "09:05:07"},  // the format asks for the leading zero
      {"zh_CN", 9, 5, 7, "09:05:07"},  // the zone stood before the time
      {"fa_IR", 9, 5, 7, "9:05:07"},   // "(t)" and native digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.time);
    EXPECT_EQ(FormatLogTime(c.hour, c.minute, c.second, c.locale), c.time);
  }
  EXPECT_EQ(FormatLogTime(24, 0, 0, "ru_RU"), "");
}

TEST(RegionalFormatTest, MinutesAndSecondsAlwaysHaveTwoDigits) {
  // Korean writes "AP h시 m분 s초"; the letters have no Windows-1251 form.
  EXPECT_EQ(FormatLogTime(9, 5, 7, "ko_KR"), "?? 9? 05? 07?");
}

TEST(RegionalFormatTest, SystemSourceGivesTheTimeWithoutZone) {
  std::unique_ptr<DateTimeSource> clock = MakeSystemDateTimeSource();
  EXPECT_FALSE(clock->ShortDate().empty());
  const std::string time = clock->LongTime();
  EXPECT_FALSE(time.empty());
  EXPECT_EQ(time.find("UTC"), std::string::npos);
  EXPECT_NE(time.back(), ' ');
}

}  // namespace
}  // namespace besedka
