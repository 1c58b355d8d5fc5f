// Tests of finding many keys in a text at once: the same keys as the
// scanner finds, one key at a time.
#include "knowledge/held_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cp1251_literals.h"
#include "engine/normalize.h"
#include "engine/scanner.h"

namespace besedka::knowledge {
namespace {

std::set<std::uint32_t> Held(HeldKeyIndex::Search& search, std::string_view text) {
  const std::vector<std::uint32_t>& held = search.Held(text);
  return {held.begin(), held.end()};
}

TEST(HeldKeyIndexTest, FindsWhatTheScannerFinds) {
  const std::vector<std::string> keys = {
      Utf8ToCp1251("КИНО"),  Utf8ToCp1251("АБ"),    Utf8ToCp1251("А"),
      Utf8ToCp1251("КИНО"),  // the same key on another line
      Utf8ToCp1251("ЗАВТРА ЕДЕМ В ДЕВЯТКИНО"), "", Utf8ToCp1251("ДЕВЯТКИНО И"),
  };
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  const HeldKeyIndex index(views);
  HeldKeyIndex::Search search(index);
  EXPECT_EQ(Held(search, Utf8ToCp1251("ЗАВТРА ЕДЕМ В ДЕВЯТКИНО")),
            (std::set<std::uint32_t>{0, 2, 3, 4}));
  EXPECT_FALSE(search.PassedOver());
  // АБ stands in ААБ, but the scanner passes over it there.
  EXPECT_EQ(Held(search, Utf8ToCp1251("ААБ")), (std::set<std::uint32_t>{2}));
  EXPECT_TRUE(search.PassedOver());
  EXPECT_TRUE(Held(search, "").empty());
  EXPECT_TRUE(Held(search, Utf8ToCp1251("ДОМ")).empty());
}

TEST(HeldKeyIndexTest, KeysTakenInUpperCaseAreFoundInTheUpperCasedText) {
  const std::vector<std::string> phrases = {Utf8ToCp1251("Едем в Девяткино"), Utf8ToCp1251("кино")};
  const std::vector<std::string_view> views(phrases.begin(), phrases.end());
  const HeldKeyIndex index(views, true);
  HeldKeyIndex::Search search(index);
  EXPECT_EQ(Held(search, Utf8ToCp1251("ЗАВТРА ЕДЕМ В ДЕВЯТКИНО")), (std::set<std::uint32_t>{0, 1}));
  EXPECT_TRUE(Held(search, Utf8ToCp1251("едем в девяткино")).empty());
}

// Texts and keys of few letters, so that keys stand in texts often and in
// the places the scanner passes over, of every length up to past 128 bytes:
// the same as ScanInput, key by key.
TEST(HeldKeyIndexTest, ManyKeysAsTheScannerFindsThemOneByOne) {
  std::mt19937 random(11);
  const std::string letters = Utf8ToCp1251("АБ В");
  const auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += letters[random() % letters.size()];
    return text;
  };
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i % 10 == 0 ? 1 + random() % 140 : 1 + random() % 9;
    keys.push_back(text_of(length));
  }
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  const HeldKeyIndex index(views);
  HeldKeyIndex::Search search(index);
  int found = 0;
  int passed_over = 0;
  for (int t = 0; t < 300; ++t) {
    std::string text = text_of(1 + random() % 300);
    // Some texts hold a long key whole.
    if (t % 3 == 0) text += keys[random() % 300 * 10];
    std::set<std::uint32_t> expected;
    bool stands_where_passed_over = false;
    for (std::uint32_t id = 0; id < keys.size(); ++id) {
      if (ScanInput(text, keys[id])) {
        expected.insert(id);
      } else if (text.find(keys[id]) != std::string::npos) {
        stands_where_passed_over = true;
      }
    }
    ASSERT_EQ(Held(search, text), expected) << t;
    EXPECT_EQ(search.PassedOver(), stands_where_passed_over) << t;
    found += static_cast<int>(expected.size());
    passed_over += stands_where_passed_over ? 1 : 0;
  }
  EXPECT_GT(found, 10000);
  EXPECT_GT(passed_over, 100);
}

}  // namespace
}  // namespace besedka::knowledge
