// Phrase learning: new keys, replies recorded under the previous reply's key,
// and the order of the writes.
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

struct LearnCase {
  const char* what;
  Lines words_before;
  std::string prev_reply;
  const char* typed;
  Lines words_after;
};

class LearnTest : public EngineTest {};

TEST_F(LearnTest, Scenarios) {
  const LearnCase cases[] = {
      {"the line 5 of 9 moves to the end, after the new key",
       W({"Фразы", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;", "ЛУНА^Ночь.;", "МОРЕ^Вода.;",
          "КАК ДЕЛА?^Хорошо.;", "СОЛНЦЕ^День.;", "ЛЕС^Деревья.;", "РЕКА^Течёт.;"}),
       "Как дела?"_w, "привет",
       W({"Фразы", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;", "ЛУНА^Ночь.;", "МОРЕ^Вода.;",
          "СОЛНЦЕ^День.;", "ЛЕС^Деревья.;", "РЕКА^Течёт.;", "ПРИВЕТ.^",
          "КАК ДЕЛА?^Хорошо.;Привет.;"})},
      {"an input without end punctuation adds its key again", W({"Фразы", "ПРИВЕТ.^"}),
       "Скажи."_w, "привет", W({"Фразы", "ПРИВЕТ.^", "ПРИВЕТ.^"})},
      {"a known key: nothing learned, not even the reply",
       W({"Фразы", "ПРИВЕТ.^", "НУ.^Да.;"}), "Ну."_w, "привет.",
       W({"Фразы", "ПРИВЕТ.^", "НУ.^Да.;"})},
      {"the previous reply is the phrase's own new key", W({"Фразы"}), "Привет."_w,
       "привет.", W({"Фразы", "ПРИВЕТ.^Привет.;"})},
      {"only the first of two equal keys is extended",
       W({"Фразы", "НУ.^А.;", "ЛУНА^Ночь.;", "НУ.^Б.;"}), "Ну."_w, "да",
       W({"Фразы", "ЛУНА^Ночь.;", "НУ.^Б.;", "ДА.^", "НУ.^А.;Да.;"})},
      {"no key equals the previous reply", W({"Фразы", "ЛУНА^Ночь.;"}), "Скажи."_w, "да",
       W({"Фразы", "ЛУНА^Ночь.;", "ДА.^"})},
      {"no previous reply, the phrase already in its list", W({"Фразы"}), "", "интересно.",
       W({"Фразы", "ИНТЕРЕСНО.^"})},
      {"a caret at position 1 belongs to the key", W({"Фразы", "^ОЙ^Ай.;"}), "^ой"_w, "да",
       W({"Фразы", "ДА.^", "^ОЙ^Ай.;Да.;"})},
      {"a phrase holding ^ is written unchanged", W({"Фразы", "НУ.^А.;"}), "Ну."_w, "а^б",
       W({"Фразы", "А^Б.^", "НУ.^А.;А^б.;"})},
      {"a phrase holding ; is written unchanged", W({"Фразы", "НУ.^А.;"}), "Ну."_w,
       "да; нет", W({"Фразы", "ДА; НЕТ.^", "НУ.^А.;Да; нет.;"})},
      {"line 0 is not a known key", W({"ДА.^"}), "Скажи."_w, "да.", W({"ДА.^", "ДА.^"})},
      {"line 0 is not the previous reply's key", W({"НУ.^А.;"}), "Ну."_w, "да",
       W({"НУ.^А.;", "ДА.^"})},
      {"lines without a caret have no key",
       W({"Фразы", "ДА", "НУ.", "", "НУ.^А.;"}), "Ну."_w, "да",
       W({"Фразы", "ДА", "НУ.", "", "ДА.^", "НУ.^А.;Да.;"})},
      {"a final comma becomes the key's full stop", W({"Фразы"}), "Скажи."_w, "ну, ладно,",
       W({"Фразы", "НУ, ЛАДНО.^"})},
  };
  for (const LearnCase& c : cases) {
    Put("Base\\Words.Dat", c.words_before);
    Put("Base\\W2.Dat", W({"Понятно.", "Интересно."}));
    Put("Base\\W1.Dat", W({"Не знаю.", "А ты как думаешь?"}));
    ScriptedRandom script;
    script.Push({1});  // the die shows 2
    Dialogue turn(files, script, clock);
    turn.MutableState().prev_reply = c.prev_reply;
    SayOutcome outcome = turn.Say(Utf8ToCp1251(c.typed));
    ASSERT_TRUE(outcome.completed) << c.what << ": " << outcome.error;
    EXPECT_EQ(FileLines("Base\\Words.Dat"), c.words_after) << c.what;
  }
}

TEST_F(LearnTest, UppercasedKeyLeavesTheShownPhraseAlone) {
  SetPrevReply("Ну."_w);
  SayOk("привет");
  EXPECT_EQ(dialogue.Chat().Get(0), "Привет."_w);
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"Фразы", "ПРИВЕТ.^"}));
}

TEST_F(LearnTest, WritesComeInOrderEachFollowedByAFreshLoad) {
  Put("Base\\Words.Dat", W({"Фразы", "ТЫ ТУТ?^Да.;"}));
  SetPrevReply("Ты тут?"_w);
  SayOk("конечно");
  EXPECT_EQ(files.calls(), Lines({
                             "lock",
                             "read Base\\Words.Dat",  // lookup
                             "read Base\\W2.Dat",     // the source list
                             "read Base\\W1.Dat",     // the target list
                             "replace Base\\W1.Dat",
                             "read Base\\Words.Dat",  // learning
                             "replace Base\\Words.Dat",  // the new key
                             "read Base\\Words.Dat",
                             "read Base\\Words.Dat",
                             "replace Base\\Words.Dat",  // the recorded reply
                             "unlock",
                         }));
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"Фразы", "КОНЕЧНО.^", "ТЫ ТУТ?^Да.;Конечно.;"}));
  EXPECT_EQ(FileLines("Base\\W1.Dat"), W({"Не знаю.", "А ты как думаешь?", "Конечно."}));
}

TEST_F(LearnTest, EmptyKnowledgeFileTakesItsFirstKeyAsLine0) {
  memory.Put("Base\\Words.Dat", "");
  SetPrevReply("Ну."_w);
  SayOk("да");
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"ДА.^"}));
  SayOk("нет");
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"ДА.^", "НЕТ.^"}));
  // Line 0 is never examined: "да." is learned once more as line 2.
  SayOk("да.");
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"ДА.^", "НЕТ.^", "ДА.^"}));
}

TEST_F(LearnTest, LearnedReplyAnswersLater) {
  Put("Base\\Words.Dat", W({"Фразы", "КАК ДЕЛА?^"}));
  SetPrevReply("Как дела?"_w);
  SayOk("отлично");  // filed into W1, learned under КАК ДЕЛА?
  EXPECT_EQ(FileLines("Base\\Words.Dat"), W({"Фразы", "ОТЛИЧНО.^", "КАК ДЕЛА?^Отлично.;"}));
  SayOk("а у тебя как дела?");
  EXPECT_EQ(LastReply(), "Отлично."_w);
}

}  // namespace
}  // namespace besedka::engine_test
