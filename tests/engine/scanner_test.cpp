// The phrase scanner's single forward pass.
#include "engine/scanner.h"

#include <gtest/gtest.h>

#include "cp1251_literals.h"

namespace besedka {
namespace {

using besedka::test_support::operator""_w;

TEST(ScanInputTest, SingleForwardPass) {
  const struct {
    std::string word, input;
    bool found;
  } cases[] = {
      {"АБ"_w, "ВАБ"_w, true},
      {"АБ"_w, "ААБ"_w, false},  // the second А breaks the match and is not retried
      {"ААБ"_w, "АААБ"_w, false},
      {"ААБ"_w, "ААБ"_w, true},
      {"АА"_w, "ААА"_w, true},
      {"АБА"_w, "АБАБА"_w, true},
      {"АБВ"_w, "АБАБВ"_w, false},
      {"АБАВ"_w, "АБАБАВ"_w, false},
      {"АБ"_w, "ААБАБ"_w, true},  // the later occurrence starts where no match runs
      {"Я"_w, "ПРИВЕТ"_w, false},
      {"Я"_w, "ЯБЛОКО"_w, true},
      {"Я"_w, "МОЯ"_w, true},
      {"ПРИВЕТ"_w, "ПРИ"_w, false},  // longer than the input
      {"ПРИВЕТ"_w, "ПРИВЕТ"_w, true},
      {"КАК ДЕЛА?"_w, "НУ, КАК ДЕЛА?"_w, true},
      {"КАК ДЕЛА?"_w, "НУ, КАК ДЕЛА"_w, false},
      {"ТЫ ГАД?"_w, "ТЫ  ГАД?"_w, false},  // blanks are compared like letters
      {"ГАД "_w, "НУ ТЫ ГАД"_w, false},
      {"ГАД,"_w, "НУ ТЫ ГАД, СЛЫШИШЬ"_w, true},
      {"ДА."_w, "ПРАВДА."_w, true},
      {"OK.", "ok.", false},  // bytes are compared exactly
      {"^", "^_^", true},
      {"АБ"_w, "", false},
      {"", "АБ"_w, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanInput(c.input, c.word), c.found)
        << Cp1251ToUtf8(c.word) << " in " << Cp1251ToUtf8(c.input);
  }
}

// The scanner against a plain model of the steps as written, over every
// pair of words and inputs made of two letters, up to length 6 and 4.
bool ModelScan(const std::string& input, const std::string& word) {
  if (word.empty() || input.empty()) return false;
  int input_pos = 0, word_pos = 0, matched = 0;
  const int n = static_cast<int>(word.size());
  while (true) {
    ++input_pos;
    ++word_pos;
    if (word[word_pos - 1] == input[input_pos - 1]) {
      ++matched;
    } else {
      matched = 0;
      word_pos = 0;
    }
    if (matched == n) return true;
    if (input_pos == static_cast<int>(input.size())) return false;
  }
}

std::vector<std::string> AllWords(int max_length) {
  std::vector<std::string> words = {""};
  std::vector<std::string> all;
  for (int length = 1; length <= max_length; ++length) {
    std::vector<std::string> longer;
    for (const std::string& w : words) {
      longer.push_back(w + "a");
      longer.push_back(w + "b");
    }
    words = longer;
    all.insert(all.end(), words.begin(), words.end());
  }
  return all;
}

TEST(ScanInputTest, AgreesWithTheStepByStepModel) {
  for (const std::string& input : AllWords(6)) {
    for (const std::string& word : AllWords(4)) {
      ASSERT_EQ(ScanInput(input, word), ModelScan(input, word)) << word << " in " << input;
    }
  }
}

}  // namespace
}  // namespace besedka
