// Tests of what an utterance becomes in the knowledge file: its text as a
// reply and the key it is taught under.
#include "knowledge/utterance_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/normalize.h"
#include "text/cp1251.h"

namespace besedka::knowledge {
namespace {

std::string Clean(std::string_view utf8) {
  std::string out;
  AppendUtteranceText(utf8, out);
  return Cp1251ToUtf8(out);
}

TEST(UtteranceTextTest, CleaningTable) {
  const struct {
    std::string_view utf8;
    std::string_view text;
  } cases[] = {
      {"  Привет,\tкак\r\n дела?  ", "Привет, как дела?"},
      {"да\u00A0нет\u2009ладно", "да нет ладно"},            // Unicode spaces
      {"Отлично 😂😂!", "Отлично!"},                           // emoji before punctuation
      {"да😂нет", "да нет"},                                   // emoji between words
      {"👍🏻 ок", "ок"},                                         // with a skin tone
      {"Ха 😂, смешно", "Ха, смешно"},
      {"Сердце ❤️ моё", "Сердце моё"},                         // a dingbat and its selector
      {"пришёл; увидел", "пришёл, увидел"},                    // ";" ends a reply
      {"Café à Paris", "Caf? ? Paris"},                         // letters Windows-1251 lacks
      {"日本", "??"},
      {"— Привет, — сказала она.", "Привет, — сказала она."},  // a line of dialogue
      {"- Да", "Да"},
      {"по\u00ADмидор\u200B", "помидор"},                       // invisible marks
      {"\u200Fשלום", "????"},
      {"bad \xFF byte", "bad ? byte"},
      {"ключ^значение", "ключ^значение"},
      {"😂", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Clean(c.utf8), c.text) << c.utf8;
}

TEST(UtteranceTextTest, MessagesOfOneUtteranceJoinAsSentences) {
  std::string text;
  AppendUtteranceText("Привет", text);
  AppendUtteranceText("  ", text);  // nothing to join
  AppendUtteranceText("как дела?", text);
  AppendUtteranceText("Я дома :)", text);
  AppendUtteranceText("ок", text);
  EXPECT_EQ(Cp1251ToUtf8(text), "Привет. как дела? Я дома :) ок");
}

TEST(UtteranceTextTest, WordsOutsideLinks) {
  const struct {
    std::string_view utf8;
    bool words;
  } cases[] = {
      {"", false},        {")))", false},          {"?!...", false},
      {"https://example.org/a?b=1", false},        {"www.example.org", false},
      {"t.me://x", false}, {"смотри https://example.org", true},
      {"ок", true},       {"5", true},             {"???", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasWords(Utf8ToCp1251(c.utf8)), c.words) << c.utf8;
}

TEST(TaughtKeyTest, KeysAreFoundAsPeopleTypeAndShortOnesAreRefused) {
  const struct {
    std::string_view text;
    std::string_view key;
    KeyProblem problem;
  } cases[] = {
      {"Как у тебя дела сегодня?", "КАК У ТЕБЯ ДЕЛА СЕГОДНЯ", KeyProblem::kNone},
      {"«Ну что, пойдём в кино?»", "НУ ЧТО, ПОЙДЁМ В КИНО", KeyProblem::kNone},
      {"ты где был вчера)))", "ТЫ ГДЕ БЫЛ ВЧЕРА", KeyProblem::kNone},
      {"Ёлки зелёные, вот это да!", "ЁЛКИ ЗЕЛЁНЫЕ, ВОТ ЭТО ДА", KeyProblem::kNone},
      {"В 2024 году я был в Казани", "В 2024 ГОДУ Я БЫЛ В КАЗАНИ", KeyProblem::kNone},
      // The least: two words, ten letters and digits.
      {"Доброе утро!", "ДОБРОЕ УТРО", KeyProblem::kNone},
      {"В 20245 году", "В 20245 ГОДУ", KeyProblem::kNone},
      {"Новый день!", "", KeyProblem::kTooShort},   // two words, nine letters
      {"В 2024 году", "", KeyProblem::kTooShort},   // three words, nine letters and digits
      {"Ну да, ладно", "", KeyProblem::kTooShort},  // three words, nine letters
      {"Превосходнейшее", "", KeyProblem::kTooShort},  // one word
      {"Да", "", KeyProblem::kTooShort},
      {"А ты?", "", KeyProblem::kTooShort},
      {"Скачал новый Windows вчера", "", KeyProblem::kLatin},
      {"Смотри тут https://example.org интересно", "", KeyProblem::kLink},
      {"Это ^ значит степень числа", "", KeyProblem::kCaret},
      {"!!!", "", KeyProblem::kNoWords},
  };
  for (const auto& c : cases) {
    const TaughtKeyResult result = TaughtKey(Utf8ToCp1251(c.text));
    EXPECT_EQ(result.problem, c.problem) << c.text;
    EXPECT_EQ(Cp1251ToUtf8(result.key), c.key) << c.text;
  }
  // The longest: 255 characters from the first letter to the last, the end
  // punctuation aside.
  std::string words;
  for (int i = 0; i < 42; ++i) words += Utf8ToCp1251("слово ");
  const std::string longest = words + Utf8ToCp1251("дом");  // 252 + 3
  ASSERT_EQ(longest.size(), 255u);
  EXPECT_EQ(TaughtKey(longest).key, CyrUpper(longest));
  EXPECT_EQ(TaughtKey(longest + "?!").problem, KeyProblem::kNone);
  EXPECT_EQ(TaughtKey(words + Utf8ToCp1251("дома")).problem, KeyProblem::kTooLong);
}

}  // namespace
}  // namespace besedka::knowledge
