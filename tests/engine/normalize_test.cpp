// The uppercase mapping, the first-letter capitalization and the end repair.
#include "engine/normalize.h"

#include <gtest/gtest.h>

#include "cp1251_literals.h"

namespace besedka {
namespace {

using besedka::test_support::operator""_w;

TEST(CyrUpperTest, UppercasesAllThirtyThreeRussianLetters) {
  EXPECT_EQ(CyrUpper("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_w),
            "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_w);
}

TEST(CyrUpperTest, LeavesEveryOtherTextAsItIs) {
  const std::string unchanged[] = {
      "іїєўґ"_w,  // letters of the code page outside the Russian alphabet
      "ІЇЄЎҐ"_w,
      "АБВЁЯ"_w,
      "abc XYZ",
      "0123456789 ,.!?^;-_\\{}",
      "",
  };
  for (const std::string& text : unchanged) EXPECT_EQ(CyrUpper(text), text) << text;
}

TEST(CyrUpperTest, ChangesExactlyThirtyThreeByteValuesAndIsIdempotent) {
  int changed = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char upper = CyrUpperChar(c);
    if (upper != c) ++changed;
    EXPECT_EQ(CyrUpperChar(upper), upper) << byte;
  }
  EXPECT_EQ(changed, 33);
}

TEST(CyrUpperTest, KeepsTheLength) {
  EXPECT_EQ(CyrUpper("ну, ладно,"_w), "НУ, ЛАДНО,"_w);
  EXPECT_EQ(CyrUpper(" привет"_w), " ПРИВЕТ"_w);
}

TEST(CapitalizeFirstTest, TouchesTheFirstCharacterOnly) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"привет мир"_w, "Привет мир"_w},
      {"ёлка"_w, "Ёлка"_w},
      {"яя"_w, "Яя"_w},
      {" привет"_w, " привет"_w},  // a leading blank keeps the letter lowercase
      {"ok", "ok"},
      {"5 раз"_w, "5 раз"_w},
      {"і"_w, "і"_w},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalizeFirst(c.text), c.expected) << c.text;
}

TEST(RepairEndTest, LooksAtTheLastCharacterOnly) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"ну, ладно,"_w, "ну, ладно."_w},
      {"да,,"_w, "да,."_w},
      {"ну..."_w, "ну..."_w},
      {"да!"_w, "да!"_w},
      {"да?"_w, "да?"_w},
      {"да."_w, "да."_w},
      {"да "_w, "да ."_w},
      {"да"_w, "да."_w},
      {"5", "5."},
      {";", ";."},
      {",", "."},
      {"я"_w, "я."_w},
      {"?!", "?!"},
  };
  for (const auto& c : cases) EXPECT_EQ(RepairEnd(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace besedka
