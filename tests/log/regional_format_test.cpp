// The date and time of the log block in regional formats.
#include "log/regional_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "cp1251_literals.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

// The formats come from the system's locale data: Qt's elsewhere, the
// system's own on Windows, which writes the year with four digits.
TEST(RegionalFormatTest, ShortDate) {
  const struct {
    const char* locale;
    const char* date;
  } cases[] = {
      {"ru_RU", "13.12.2024"},
#ifdef _WIN32
      {"en_US", "12/13/2024"},
      {"de_DE", "13.12.2024"},
#else
      {"en_US", "12/13/24"},
      {"de_DE", "13.12.24"},
      {"ar_EG", "13/12/2024"},  // native digits and direction marks
#endif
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
#ifndef _WIN32
      {"ru_RU", 9, 5, 7, "9:05:07"},
      {"ru_RU", 0, 0, 0, "0:00:00"},
#endif
      {"ru_RU", 23, 59, 58, "23:59:58"},
      {"en_US", 9, 5, 7, "9:05:07 AM"},
      {"en_US", 21, 5, 7, "9:05:07 PM"},
      {"en_US", 0, 30, 0, "12:30:00 AM"},
      {"de_DE", 9, 5, 7, "09:05:07"},  // the format asks for the leading zero
#ifndef _WIN32
      {"zh_CN", 9, 5, 7, "09:05:07"},  // the zone stood before the time
      {"fa_IR", 9, 5, 7, "9:05:07"},   // "(t)" and native digits
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.time);
    EXPECT_EQ(FormatLogTime(c.hour, c.minute, c.second, c.locale), c.time);
  }
  EXPECT_EQ(FormatLogTime(24, 0, 0, "ru_RU"), "");
}

#ifdef _WIN32
// Windows' Russian settings write the hour without a leading zero ("H"),
// Wine's locale data with one ("HH"); either way the settings decide.
TEST(RegionalFormatTest, RussianHourAsTheSettingsAsk) {
  EXPECT_THAT(FormatLogTime(9, 5, 7, "ru_RU"), ::testing::AnyOf("9:05:07", "09:05:07"));
  EXPECT_THAT(FormatLogTime(0, 0, 0, "ru_RU"), ::testing::AnyOf("0:00:00", "00:00:00"));
}
#else
TEST(RegionalFormatTest, MinutesAndSecondsAlwaysHaveTwoDigits) {
  // Korean writes "AP h시 m분 s초"; the letters have no Windows-1251 form.
  EXPECT_EQ(FormatLogTime(9, 5, 7, "ko_KR"), "?? 9? 05? 07?");
}
#endif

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
