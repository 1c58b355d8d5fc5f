// Tests of the merge of taught pairs into the knowledge file's lines.
#include "knowledge/knowledge_merge.h"
#include "knowledge/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/key_line.h"
#include "engine/normalize.h"
#include "engine/scanner.h"

namespace besedka::knowledge {
namespace {

using besedka::test_support::W;
using Lines = std::vector<std::string>;

LineStore StoreWith(const Lines& lines) {
  LineStore store;
  for (const std::string& line : lines) store.Add(line);
  return store;
}

// Keys and replies are given as UTF-8; the replies live as long as the test.
struct Teaching {
  std::vector<std::string> texts;
  TaughtKnowledge taught;
  bool Add(std::string_view key, std::string_view reply) {
    texts.push_back(Utf8ToCp1251(reply));
    return taught.Add(Utf8ToCp1251(key), texts.back());
  }
};

TEST(KnowledgeMergeTest, ExistingKeysGainRepliesInPlaceAndNewKeysGoToTheEnd) {
  LineStore store = StoreWith(W({
      "ПРИВЕТ^ГДЕ ТЫ БЫЛ^Здесь.;",  // line 0 is never a key
      "ГДЕ ТЫ БЫЛ^Дома.;",
      "ГДЕ ТЫ БЫЛ^Второй.;",      // the same key again: only the first gains
      "КАК ДЕЛА^",                 // a key without replies
      "НУ ЧТО^Ничего.",            // a last reply without its ";"
      "",                          // no key at all
  }));
  Teaching t;
  t.texts.reserve(16);
  EXPECT_TRUE(t.Add("ГДЕ ТЫ БЫЛ", "Дома."));       // already there
  EXPECT_TRUE(t.Add("ГДЕ ТЫ БЫЛ", "На работе."));
  EXPECT_FALSE(t.Add("ГДЕ ТЫ БЫЛ", "На работе."));  // taught twice in one run
  EXPECT_TRUE(t.Add("КАК ДЕЛА", "Хорошо."));
  EXPECT_TRUE(t.Add("НУ ЧТО", "Да так."));
  EXPECT_TRUE(t.Add("ПРИВЕТ", "Привет-привет."));  // not line 0's
  EXPECT_TRUE(t.Add("КУДА ПОЙДЁМ ВЕЧЕРОМ", "В кино."));
  EXPECT_TRUE(t.Add("КУДА ПОЙДЁМ", "Гулять."));
  EXPECT_TRUE(t.Add("КУДА ПОЙДЁМ ВЕЧЕРОМ В СУББОТУ", "В театр."));

  const MergeResult result = MergeInto(store, t.taught);
  EXPECT_EQ(store.Lines(), W({
                               "ПРИВЕТ^ГДЕ ТЫ БЫЛ^Здесь.;",
                               "ГДЕ ТЫ БЫЛ^Дома.;На работе.;",
                               "ГДЕ ТЫ БЫЛ^Второй.;",
                               "КАК ДЕЛА^Хорошо.;",
                               "НУ ЧТО^Ничего.;Да так.;",
                               "",
                               // Longest first, so that none is hidden by a
                               // shorter one it holds.
                               "КУДА ПОЙДЁМ ВЕЧЕРОМ В СУББОТУ^В театр.;",
                               "КУДА ПОЙДЁМ ВЕЧЕРОМ^В кино.;",
                               "КУДА ПОЙДЁМ^Гулять.;",
                               "ПРИВЕТ^Привет-привет.;",
                           }));
  EXPECT_EQ(result.keys_added, 4u);
  EXPECT_EQ(result.replies_added, 7u);
  EXPECT_EQ(result.replies_known, 1u);
  EXPECT_EQ(result.changed_lines, (std::vector<int>{1, 3, 4, 6, 7, 8, 9}));
}

TEST(KnowledgeMergeTest, AnEmptyFileGetsItsLineZeroFirst) {
  LineStore store;
  Teaching t;
  t.Add("ГДЕ ТЫ БЫЛ", "Дома.");
  MergeInto(store, t.taught);
  EXPECT_EQ(store.Lines(), W({"", "ГДЕ ТЫ БЫЛ^Дома.;"}));
}

TEST(KnowledgeMergeTest, NothingTaughtChangesNothing) {
  LineStore empty;
  TaughtKnowledge nothing;
  EXPECT_TRUE(MergeInto(empty, nothing).changed_lines.empty());
  EXPECT_EQ(empty.Count(), 0);

  LineStore store = StoreWith(W({"", "ГДЕ ТЫ БЫЛ^Дома.;"}));
  Teaching t;
  t.Add("ГДЕ ТЫ БЫЛ", "Дома.");
  const MergeResult result = MergeInto(store, t.taught);
  EXPECT_TRUE(result.changed_lines.empty());
  EXPECT_EQ(result.replies_known, 1u);
  EXPECT_EQ(store.Lines(), W({"", "ГДЕ ТЫ БЫЛ^Дома.;"}));
}

std::string CyrLower(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0 && byte <= 0xDF) c = static_cast<char>(byte + 0x20);
  }
  return text;
}

// What the merge must give, kept in the plainest form: each key's replies
// in a list, the lines rebuilt from scratch.
struct Model {
  std::vector<std::string> keys;  // in the order first taught
  std::map<std::string, std::vector<std::string>> replies;
  std::uint64_t repeats = 0;

  bool Add(const std::string& key, const std::string& reply) {
    std::vector<std::string>& list = replies[key];
    if (list.empty()) keys.push_back(key);
    if (std::find(list.begin(), list.end(), reply) != list.end()) {
      ++repeats;
      return false;
    }
    list.push_back(reply);
    return true;
  }

  std::vector<std::string> Merge(std::vector<std::string> lines, MergeResult* result) const {
    if (keys.empty()) return lines;
    if (lines.empty()) lines.emplace_back();
    std::map<std::string, std::size_t> bound;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::int32_t caret = CaretIndex(lines[i]);
      if (caret >= 0) bound.emplace(lines[i].substr(0, static_cast<std::size_t>(caret)), i);
    }
    std::vector<std::string> added;
    for (const std::string& key : keys) {
      const auto found = bound.find(key);
      if (found == bound.end()) {
        added.push_back(key);
        continue;
      }
      std::string& line = lines[found->second];
      const std::string held = ";" + line.substr(line.find('^', 1) + 1);
      std::string gained;
      for (const std::string& reply : replies.at(key)) {
        if (held.find(";" + reply + ";") != std::string::npos) {
          ++result->replies_known;
        } else {
          gained += reply + ";";
          ++result->replies_added;
        }
      }
      if (gained.empty()) continue;
      if (line.back() != ';' && static_cast<std::size_t>(CaretIndex(line)) + 1 != line.size()) {
        line += ";";
      }
      line += gained;
      result->changed_lines.push_back(static_cast<int>(found->second));
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // Each new key goes below the last line that answers it when it is
    // typed, and above the first line after that which it would answer.
    std::vector<std::size_t> before;
    for (const std::string& key : added) {
      std::size_t below = 0;
      for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Answers(lines[i]) && ScanInput(KeyOfLine(lines[i]), key)) below = i;
      }
      std::size_t place = lines.size();
      for (std::size_t i = below + 1; i < lines.size() && place == lines.size(); ++i) {
        if (Answers(lines[i]) && ScanInput(key, KeyOfLine(lines[i]))) place = i;
      }
      before.push_back(place);
    }
    std::vector<std::size_t> order(added.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before[a] < before[b]; });
    std::vector<std::string> merged;
    std::vector<bool> taught_line;  // whether the run taught the merged line
    const std::set<int> changed(result->changed_lines.begin(), result->changed_lines.end());
    std::size_t k = 0;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
      for (; k < order.size() && before[order[k]] == i; ++k) {
        const std::string& key = added[order[k]];
        std::string line = key + "^";
        for (const std::string& reply : replies.at(key)) line += reply + ";";
        merged.push_back(line);
        taught_line.push_back(true);
        ++result->keys_added;
        result->replies_added += replies.at(key).size();
      }
      if (i == lines.size()) break;
      merged.push_back(lines[i]);
      taught_line.push_back(changed.count(static_cast<int>(i)) != 0);
    }
    // Hidden: the lookup, given the key as typed, answers from a line above.
    result->changed_lines.clear();
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (!taught_line[i]) continue;
      result->changed_lines.push_back(static_cast<int>(i));
      const std::string key = KeyOfLine(merged[i]);
      for (std::size_t j = 1; j < i; ++j) {
        if (Answers(merged[j]) && ScanInput(key, KeyOfLine(merged[j]))) {
          result->hidden.push_back({static_cast<int>(i), static_cast<int>(j)});
          break;
        }
      }
    }
    return merged;
  }

  static std::string KeyOfLine(const std::string& line) {
    return line.substr(0, static_cast<std::size_t>(CaretIndex(line)));
  }
  static bool Answers(const std::string& line) {
    const std::int32_t caret = CaretIndex(line);
    return caret >= 0 && static_cast<std::size_t>(caret) + 1 < line.size();
  }
};

// Thousands of pairs, phrases in any letter case, keys taught many times
// and one with a thousand replies, into a file whose lines hold some of
// the keys (once in lower case, which is another key) with some of the
// replies: the same lines as the plain model.
TEST(KnowledgeMergeTest, ManyPairsMergeAsThePlainModelSays) {
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> words = {"где", "ты", "был", "вчера", "ёлка", "дом", "кино",
                                          "мы", "идём", "в", "парк", "завтра", "Утром"};
  std::deque<std::string> texts;  // phrases and replies live as long as the test
  TaughtKnowledge taught;
  Model model;
  for (int i = 0; i < 20000; ++i) {
    std::string phrase;
    const int length = 2 + pick(4);
    for (int w = 0; w < length; ++w) phrase += (w ? " " : "") + words[pick(i < 10000 ? 13 : 4)];
    if (pick(3) == 0) phrase = CyrUpper(phrase);
    std::string reply = "ответ " + std::to_string(pick(i % 7 == 0 ? 1500 : 3));
    if (i % 11 == 0) phrase = "один и тот же";  // a key with more than a thousand replies
    const std::string key = CyrUpper(Utf8ToCp1251(phrase));
    texts.push_back(Utf8ToCp1251(phrase));
    const std::string_view kept_phrase = texts.back();
    texts.push_back(Utf8ToCp1251(reply));
    const std::string_view kept_reply = texts.back();
    const bool is_new = model.Add(key, std::string(kept_reply));
    if (i % 97 == 0) {
      EXPECT_EQ(taught.Add(key, kept_reply), is_new);  // the waiting pairs go first
    } else {
      taught.AddPhrase(kept_phrase, kept_reply);
    }
  }
  taught.Finish();

  std::vector<std::string> lines = {"ГДЕ ТЫ БЫЛ^line 0 is never a key;"};
  int n = 0;
  for (const std::string& key : model.keys) {
    if (++n % 9 == 0) lines.push_back(key + "^" + model.replies.at(key).front() + ";старый");
    if (n % 13 == 0) lines.push_back(key + "^");
    if (n % 17 == 0) lines.push_back(CyrLower(key) + "^" + model.replies.at(key).front() + ";");
  }
  lines.push_back(CyrUpper(Utf8ToCp1251("один и тот же")) + "^" + Utf8ToCp1251("ответ 3;"));

  MergeResult expected;
  const std::vector<std::string> expected_lines = model.Merge(lines, &expected);
  // On one thread and on several, each placing a part of the new keys
  // (the keys do not split evenly among five).
  for (const std::size_t threads : {1u, 4u, 5u}) {
    SetTeachingThreads(threads);
    LineStore store = StoreWith(lines);
    const MergeResult result = MergeInto(store, taught);
    EXPECT_EQ(store.Lines(), expected_lines) << threads << " threads";
    EXPECT_EQ(result.keys_added, expected.keys_added);
    EXPECT_EQ(result.replies_added, expected.replies_added);
    EXPECT_EQ(result.replies_known, expected.replies_known);
    EXPECT_EQ(result.changed_lines, expected.changed_lines) << threads << " threads";
    ASSERT_EQ(result.hidden.size(), expected.hidden.size()) << threads << " threads";
    for (std::size_t i = 0; i < expected.hidden.size(); ++i) {
      EXPECT_EQ(result.hidden[i].line, expected.hidden[i].line);
      EXPECT_EQ(result.hidden[i].by, expected.hidden[i].by);
    }
  }
  SetTeachingThreads(0);
  EXPECT_EQ(taught.RepeatCount(), model.repeats);
  EXPECT_GT(expected.keys_added, 1000u);
  EXPECT_GT(model.repeats, 1000u);
  EXPECT_GT(expected.hidden.size(), 100u);
}

}  // namespace
}  // namespace besedka::knowledge
