// The abuse filter and its fixed list.
#include "engine/fixed_lists.h"
#include "engine/normalize.h"
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

TEST(FixedListsTest, AbuseListHasItsSixtyTwoLines) {
  const Lines& list = AbuseList();
  ASSERT_EQ(list.size(), 62u);
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[1], "БЛЯ "_w);
  EXPECT_EQ(list[13], "ГАД "_w);
  EXPECT_EQ(list[17], "ГАДИН"_w);
  EXPECT_EQ(list[18], "ЖЕРТВА АБОРТА"_w);
  EXPECT_EQ(list[49], "ТЫ ГАД?"_w);
  EXPECT_EQ(list[51], "УЁБИЩЕ"_w);
  EXPECT_EQ(list[54], "ХЕР "_w);
  EXPECT_EQ(list[61], "ЧУРК"_w);
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_FALSE(list[i].empty()) << i;
    EXPECT_EQ(CyrUpper(list[i]), list[i]) << i;
  }
}

class AbuseTest : public EngineTest {};

TEST_F(AbuseTest, EntriesAreFoundByTheScannerInTheInput) {
  const struct {
    const char* typed;
    bool abusive;
  } cases[] = {
      {"процедура", true},  // ДУРА inside a longer word
      {"ну ты гад", false},  // no sign after ГАД
      {"ну ты гад, слышишь", true},
      {"ты гад?", true},
      {"ты  гад?", false},
      {"уёбище", true},
      {"уебище", false},
      {"ну и бля ", true},
      {"ну и бля", false},
      {"dura", false},  // Latin letters are never found
      {"чурка", true},
      {"привет", false},
  };
  for (const auto& c : cases) {
    // A fresh dialogue per case: no previous reply, so nothing is filed.
    ScriptedRandom script;
    Dialogue turn(files, script, clock);
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.typed << ": " << outcome.error;
    const std::string reply = turn.Chat().Get(1);
    if (c.abusive) {
      EXPECT_EQ(reply, "Не ругайся."_w) << c.typed;
      // One draw over the lines of X.Dat, and no die.
      EXPECT_EQ(script.ranges(), std::vector<int>{1}) << c.typed;
    } else {
      EXPECT_NE(reply, "Не ругайся."_w) << c.typed;
      ASSERT_FALSE(script.ranges().empty());
      EXPECT_EQ(script.ranges().front(), 6) << c.typed;
    }
  }
}

TEST_F(AbuseTest, LongAbusivePhraseIsAnsweredFromTheAbuseList) {
  Put("Base\\X.Dat", W({"Фу.", "Не ругайся.", "Как не стыдно."}));
  random.Push({2});
  SayOk(std::string(120, 'a') + " дурак");
  EXPECT_EQ(LastReply(), "Как не стыдно."_w);
  EXPECT_EQ(random.ranges(), std::vector<int>{3});
}

TEST_F(AbuseTest, EmptyAbuseListGivesAnEmptyReply) {
  memory.Put("Base\\X.Dat", "");
  SayOk("сука");
  EXPECT_EQ(ChatTexts(), Lines({"Сука."_w, ""}));
  EXPECT_EQ(random.ranges(), std::vector<int>{0});
}

TEST_F(AbuseTest, RepeatComesBeforeTheAbuseFilter) {
  SayOk("сука");
  SayOk("сука");
  EXPECT_EQ(LastReply(), "Ты повторяешься."_w);
}

}  // namespace
}  // namespace besedka::engine_test
