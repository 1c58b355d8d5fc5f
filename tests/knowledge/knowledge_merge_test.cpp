// Tests of the merge of taught pairs into the knowledge file's lines.
#include "knowledge/knowledge_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_store.h"
#include "cp1251_literals.h"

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

}  // namespace
}  // namespace besedka::knowledge
