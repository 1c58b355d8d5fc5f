// The fast substring search says what std::string_view::find says, for
// texts of every length, at every place, near the sixteen-byte steps and
// the end.
#include "text/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace besedka {
namespace {

TEST(TextSearchTest, FindsWhatFindFinds) {
  std::mt19937 random(20270103u);
  // Few letters, so that the two bytes tried often match where the rest
  // does not.
  std::uniform_int_distribution<int> letter(0, 3);
  for (int round = 0; round < 400; ++round) {
    std::string haystack(static_cast<std::size_t>(random() % 70), ' ');
    for (char& c : haystack) c = static_cast<char>("ab\nc"[letter(random)]);
    const std::size_t size = 1 + random() % 6;
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>("ab\nc"[letter(random)]);
    const std::size_t from = random() % (haystack.size() + 2);
    const std::size_t first = random() % size;
    const std::size_t second = random() % size;
    ASSERT_EQ(FindText(haystack, text, from, first, second),
              std::string_view(haystack).find(text, from))
        << "round " << round;
  }
}

TEST(TextSearchTest, EdgesOfTheRun) {
  const std::string run = std::string(31, 'x') + "конец";
  const struct {
    const char* what;
    std::string text;
    std::size_t from;
    std::size_t found;
  } kCases[] = {
      {"at the very end", "конец", 0, 31},
      {"from its own place", "конец", 31, 31},
      {"from past it", "конец", 32, std::string_view::npos},
      {"longer than what is left", "конецц", 0, std::string_view::npos},
      {"at the start", "xx", 0, 0},
      {"from past the end", "x", run.size() + 1, std::string_view::npos},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FindText(run, c.text, c.from, 0, c.text.size() - 1), c.found) << c.what;
  }
}

}  // namespace
}  // namespace besedka
