// The model of "Найти и исправить" driven as a window drives it: the
// knowledge loaded in a job, the list as the person types, removing and
// changing replies and keys, the save, and the refusal to overwrite what a
// conversation learned meanwhile.
#include "window/correction_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base_files.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "recording_correction_view.h"
#include "rich_text_of.h"
#include "scripted_random.h"
#include "small_base.h"
#include "text/cp1251.h"

namespace besedka::window_test {
namespace {

using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using test_support::W;
using test_support::operator""_w;
using Lines = std::vector<std::string>;
using Step = CorrectionModel::Step;

CorrectionControls Controls(bool remove_reply, bool change_reply, bool remove_key, bool save) {
  return {true, true, remove_reply, change_reply, remove_key, save};
}

class CorrectionModelTest : public ::testing::Test {
 protected:
  CorrectionModelTest() : faults_(memory_) {
    // What the window decides from a file's stamp is tested here.
    faults_.TellStamps();
    test_support::PutKnownAnswersBase(memory_);
    PutWords({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;Отлично.;",
              "ГЛУПОСТЬ^Сам такой.;", "НУ; ЛАДНО^Пока.;Ага.;", "ЗДРАВСТВУЙ^Привет.;"});
  }

  void PutWords(std::initializer_list<std::string_view> lines) {
    memory_.Put(kWordsFile, test_support::RichTextOf(W(lines)));
  }
  Lines WordsOnDisk() {
    LineStore store(&memory_);
    store.LoadFromFile(kWordsFile);
    Lines lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }

  // Opened, loaded, and the text typed.
  CorrectionModel& Opened(std::string_view search = "") {
    model_ = std::make_unique<CorrectionModel>(
        view_, [this] { return std::make_unique<FileSystemWrapper>(faults_); });
    model_->OnOpen();
    RunJobAndTick();
    if (!search.empty()) model_->OnSearchChanged(search);
    return *model_;
  }
  void RunJobAndTick() {
    view_.RunJob();
    model_->OnJobTick();
  }
  // Selects the row shown as text (RowTexts).
  void Select(const std::string& text) {
    const std::vector<std::string> rows = view_.RowTexts();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == text) {
        view_.selected = i;  // as the person selected it
        model_->OnSelectionChanged(i);
        return;
      }
    }
    ADD_FAILURE() << "no row " << text << " in " << ::testing::PrintToString(rows);
  }

  MemoryFileSystem memory_;
  FaultFileSystem faults_;
  RecordingCorrectionView view_;
  std::unique_ptr<CorrectionModel> model_;
};

// --- Opening and searching -------------------------------------------------------

TEST_F(CorrectionModelTest, OpeningLoadsTheKnowledgeInAJob) {
  model_ = std::make_unique<CorrectionModel>(
      view_, [this] { return std::make_unique<FileSystemWrapper>(faults_); });
  model_->OnOpen();
  EXPECT_TRUE(view_.open);
  EXPECT_EQ(view_.status, "Загрузка знаний...");
  EXPECT_EQ(view_.controls, CorrectionControls{});
  EXPECT_EQ(view_.ticks, kJobTickMs);
  EXPECT_EQ(memory_.reads(), 0);
  // Typing before the knowledge is there lists it once it is.
  model_->OnSearchChanged("глупость");
  EXPECT_TRUE(view_.rows.empty());

  RunJobAndTick();
  EXPECT_EQ(model_->CurrentStep(), Step::kReady);
  EXPECT_FALSE(view_.ticks.has_value());
  EXPECT_EQ(view_.controls, Controls(false, false, false, false));
  EXPECT_EQ(view_.RowTexts().size(), 6u);

  // "Найти и исправить..." again brings the window forward, as it is.
  model_->OnOpen();
  EXPECT_EQ(view_.opened, 1);
  EXPECT_EQ(view_.raised, 1);
  EXPECT_EQ(view_.jobs.size(), 1u);
}

TEST_F(CorrectionModelTest, TypingListsKeysAndTheirRepliesLetterCaseAside) {
  Opened();
  EXPECT_EQ(view_.status, "Введите текст: появятся ключи и ответы, в которых он есть.");
  struct Case {
    const char* text;
    Lines rows;
    const char* status;
  };
  const Case cases[] = {
      {"ГЛУПОСТЬ",
       {"Ключ: КАК ДЕЛА?", "    Хорошо.", "    Глупость какая. *", "    Отлично.",
        "Ключ: ГЛУПОСТЬ *", "    Сам такой."},
       "Найдено ключей: 2."},
      {"привет", {"Ключ: ЗДРАВСТВУЙ", "    Привет. *"}, "Найдено ключей: 1."},
      {"заголовок", {}, "Ни в ключах, ни в ответах нет «заголовок»."},
      {"日本", {}, "Такого текста в знаниях быть не может: в Windows-1251 нет знаков 日 (U+65E5), 本 (U+672C)."},
      {"", {}, "Введите текст: появятся ключи и ответы, в которых он есть."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model_->OnSearchChanged(c.text);
    EXPECT_EQ(view_.RowTexts(), c.rows);
    EXPECT_EQ(view_.status, c.status);
    EXPECT_EQ(view_.selected, std::nullopt);
  }
}

TEST_F(CorrectionModelTest, TheListIsCutAndSaysHowManyMore) {
  std::string words = "Заголовок\r\n"_w;
  for (int i = 0; i < 53; ++i) words += "КЛЮЧ "_w + std::to_string(i) + "^Да.;\r\n"_w;
  memory_.Put(kWordsFile, words);
  Opened("ключ");
  EXPECT_EQ(view_.rows.size(), 2 * CorrectionModel::kMostKeysShown);
  EXPECT_EQ(view_.status,
            "Найдено ключей: 53; показаны первые 50. Уточните текст, чтобы увидеть остальные.");
}

TEST_F(CorrectionModelTest, AKnowledgeFileThatCannotBeLoadedIsSaid) {
  memory_.Remove(kWordsFile);
  Opened("глупость");
  EXPECT_EQ(model_->CurrentStep(), Step::kNotLoaded);
  EXPECT_EQ(view_.status, "Знания не загрузились: Cannot open file Base\\Words.Dat");
  EXPECT_EQ(view_.controls, CorrectionControls{});
  model_->OnClose();
  EXPECT_FALSE(view_.open);
}

// --- Changes -------------------------------------------------------------------------

TEST_F(CorrectionModelTest, TheButtonsFollowTheSelectedRow) {
  Opened("а");
  Select("Ключ: КАК ДЕЛА? *");
  EXPECT_EQ(view_.controls, Controls(false, false, true, false));
  Select("    Хорошо.");
  EXPECT_EQ(view_.controls, Controls(true, true, true, false));
  // A reply that starts inside the key cannot be changed by itself.
  Select("     ЛАДНО^Пока. *");
  EXPECT_EQ(view_.controls, Controls(false, false, true, false));
  model_->OnSelectionChanged(std::nullopt);
  EXPECT_EQ(view_.controls, Controls(false, false, false, false));
}

TEST_F(CorrectionModelTest, RemovingAndChangingRepliesShowAtOnceAndWaitForTheSave) {
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ГЛУПОСТЬ *", "    Сам такой."}));
  EXPECT_EQ(view_.pending, (Lines{"Убрать ответ «Глупость какая.» у ключа «КАК ДЕЛА?»"}));
  EXPECT_TRUE(view_.controls.save);

  // A text that cannot be a reply is refused with the reason, and asked for
  // again as typed.
  Select("    Сам такой.");
  view_.text_answers = {"Сам; такой.", "Сам такой 😀", "  ", "Сам такой!"};
  model_->OnChangeReply();
  ASSERT_EQ(view_.text_questions.size(), 4u);
  EXPECT_EQ(view_.text_questions[0],
            (RecordingCorrectionView::TextQuestion{"Изменить ответ",
                                                   "Новый текст ответа на «ГЛУПОСТЬ»:",
                                                   "Сам такой."}));
  EXPECT_EQ(view_.text_questions[1].text, "Сам; такой.");
  EXPECT_EQ(view_.text_questions[3].text, "  ");
  EXPECT_EQ(view_.messages,
            (Lines{"В ответе не может быть «;»: этот знак разделяет ответы. Поставьте запятую.",
                   "В Windows-1251, кодировке знаний, нет этих знаков: 😀 (U+1F600). Замените их.",
                   "Ответ не может быть пустым."}));
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ГЛУПОСТЬ *", "    Сам такой!"}));
  EXPECT_EQ(view_.pending.back(), "Заменить ответ «Сам такой.» у ключа «ГЛУПОСТЬ» на «Сам такой!»");

  // Escape on the question changes nothing.
  model_->OnChangeReply();
  EXPECT_EQ(view_.pending.size(), 2u);
  // Nothing is written before "Сохранить".
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(CorrectionModelTest, AKeyGoesWithAllItsRepliesAfterAQuestion) {
  Opened("дела");
  Select("    Отлично.");
  model_->OnRemoveKey();
  EXPECT_EQ(view_.yes_no_questions, Lines{"Удалить ключ «КАК ДЕЛА?» и все его ответы (3)?"});
  EXPECT_EQ(view_.rows.size(), 4u);
  EXPECT_TRUE(view_.pending.empty());
  view_.yes_no_answers = {true};
  model_->OnRemoveKey();
  EXPECT_TRUE(view_.rows.empty());
  EXPECT_EQ(view_.pending, Lines{"Удалить ключ «КАК ДЕЛА?» и его ответы (3)"});
  EXPECT_EQ(view_.status, "Ни в ключах, ни в ответах нет «дела».");
}

TEST_F(CorrectionModelTest, TheLastReplyTakesItsKeyWithIt) {
  PutWords({"Заголовок", "РЕПЕТИЦИЯ ХОРА^В четверг.;", "ХОР^Поём.;", "ПУСТОЙ ХОР^"});
  Opened("хор");
  Select("    В четверг.");
  model_->OnRemoveReply();
  // A key without replies would answer nothing: it goes with its last one.
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ХОР *", "    Поём.",
                                     "Ключ: ПУСТОЙ ХОР (ответов нет) *"}));
  EXPECT_EQ(view_.pending, Lines{"Убрать последний ответ «В четверг.» у ключа «РЕПЕТИЦИЯ ХОРА» "
                                 "и с ним сам ключ"});
  // A key that has no reply is asked about as it is.
  Select("Ключ: ПУСТОЙ ХОР (ответов нет) *");
  view_.yes_no_answers = {true};
  model_->OnRemoveKey();
  EXPECT_EQ(view_.yes_no_questions, Lines{"Удалить ключ «ПУСТОЙ ХОР»? Ответов у него нет."});
  EXPECT_EQ(view_.pending.back(), "Удалить ключ «ПУСТОЙ ХОР» (ответов у него нет)");
  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(WordsOnDisk(), (Lines{"Заголовок", "ХОР^Поём.;"}));
}

TEST_F(CorrectionModelTest, AfterAChangeTheSelectionStaysInPlace) {
  Opened("о");
  Select("    Хорошо. *");
  const std::optional<std::size_t> before = view_.selected;
  model_->OnRemoveReply();
  EXPECT_EQ(view_.selected, before);
  // The row that took its place can go at once.
  EXPECT_EQ(view_.RowTexts()[*view_.selected], "    Глупость какая. *");
  EXPECT_TRUE(view_.controls.remove_reply);
}

TEST_F(CorrectionModelTest, TheSearchSeesTheKnowledgeAsItIsNowWhoeverChangedIt) {
  Opened("дела");
  Select("    Глупость какая.");
  model_->OnRemoveReply();
  model_->OnSearchChanged("пока");
  Select("    Пока. *");
  model_->OnRemoveReply();
  ASSERT_EQ(view_.pending.size(), 2u);
  // Typing on while nothing changed reads nothing again.
  const std::size_t jobs = view_.jobs.size();
  model_->OnSearchChanged("оранжевым");
  EXPECT_EQ(view_.status, "Ни в ключах, ни в ответах нет «оранжевым».");
  EXPECT_EQ(view_.jobs.size(), jobs);

  // Taught meanwhile (by this window's teaching, a turn or besedka-base),
  // and a key line taken away.
  PutWords({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;Отлично.;", "ГЛУПОСТЬ^Сам такой.;",
            "ЗДРАВСТВУЙ^Привет.;", "ОРАНЖЕВЫМ БЫЛ ЗАКАТ^Красиво.;"});
  model_->OnSearchChanged("оранжевым ");
  ASSERT_EQ(view_.jobs.size(), jobs + 1);
  EXPECT_EQ(model_->CurrentStep(), CorrectionModel::Step::kReloading);
  EXPECT_EQ(view_.status, "Загрузка знаний...");
  // The person types on meanwhile; nothing can be changed until it is back.
  EXPECT_EQ(view_.controls, (CorrectionControls{true, false, false, false, false, false}));
  model_->OnSearchChanged("оранжевым б");
  model_->OnClose();
  EXPECT_EQ(view_.jobs.size(), jobs + 1);
  EXPECT_TRUE(view_.open);

  RunJobAndTick();
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ОРАНЖЕВЫМ БЫЛ ЗАКАТ *", "    Красиво."}));
  EXPECT_EQ(view_.pending, Lines{"Убрать ответ «Глупость какая.» у ключа «КАК ДЕЛА?»"});
  EXPECT_EQ(view_.messages,
            Lines{"Этих изменений больше не сделать, того, что они меняют, уже нет:\n"
                  "Убрать ответ «Пока.» у ключа «НУ; ЛАДНО»"});
  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(view_.status, "Сохранено.");
  EXPECT_EQ(WordsOnDisk(), (Lines{"Заголовок", "КАК ДЕЛА?^Хорошо.;Отлично.;", "ГЛУПОСТЬ^Сам такой.;",
                                  "ЗДРАВСТВУЙ^Привет.;", "ОРАНЖЕВЫМ БЫЛ ЗАКАТ^Красиво.;"}));
  // Its own save is no change to load again.
  model_->OnSearchChanged("закат");
  EXPECT_EQ(view_.jobs.size(), jobs + 2);
}

TEST_F(CorrectionModelTest, KnowledgeThatCannotBeLoadedAgainLeavesWhatWasLoaded) {
  Opened("привет");
  PutWords({"Заголовок", "ЗДРАВСТВУЙ^Привет.;Добрый день.;"});
  faults_.FailRead(kWordsFile);
  model_->OnSearchChanged("приве");
  RunJobAndTick();
  EXPECT_EQ(model_->CurrentStep(), CorrectionModel::Step::kReady);
  EXPECT_EQ(view_.status, "Знания не загрузились: Cannot open file Base\\Words.Dat");
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ЗДРАВСТВУЙ", "    Привет. *"}));
  // The next keystroke tries again.
  faults_.ClearFaults();
  model_->OnSearchChanged("привет");
  RunJobAndTick();
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ЗДРАВСТВУЙ", "    Привет. *", "    Добрый день."}));
}

// --- Saving -------------------------------------------------------------------------------

TEST_F(CorrectionModelTest, SavingWritesEveryChangeInOneSave) {
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  Select("Ключ: ГЛУПОСТЬ *");
  view_.yes_no_answers = {true};
  model_->OnRemoveKey();
  const int writes = faults_.writes_of(kWordsFile);
  model_->OnSave();
  EXPECT_EQ(model_->CurrentStep(), Step::kSaving);
  EXPECT_EQ(view_.status, "Сохранение...");
  EXPECT_EQ(view_.controls, CorrectionControls{});
  // While the save runs, the window stays open.
  model_->OnClose();
  EXPECT_TRUE(view_.open);

  RunJobAndTick();
  EXPECT_EQ(faults_.writes_of(kWordsFile), writes + 1);
  EXPECT_EQ(WordsOnDisk(), (Lines{"Заголовок", "КАК ДЕЛА?^Хорошо.;Отлично.;",
                                  "НУ; ЛАДНО^Пока.;Ага.;", "ЗДРАВСТВУЙ^Привет.;"}));
  EXPECT_EQ(view_.status, "Сохранено.");
  EXPECT_TRUE(view_.pending.empty());
  EXPECT_EQ(view_.controls, Controls(false, false, false, false));
  EXPECT_TRUE(view_.messages.empty());
  // The main window shows its count anew.
  EXPECT_EQ(view_.knowledge_corrected, 1);
}

TEST_F(CorrectionModelTest, WhatAConversationLearnedMeanwhileIsNeverOverwritten) {
  PutWords({"СЛОВА", "ОТВЕТ.^Глупость.;Понятно.;", "ЗДРАВСТВУЙ^Глупость.;"});
  Opened("глупость");
  Select("    Глупость. *");  // ОТВЕТ.'s
  model_->OnRemoveReply();
  Select("    Глупость. *");  // ЗДРАВСТВУЙ's
  model_->OnRemoveReply();

  // The conversation goes on: its second phrase is learned as an answer
  // to "Ответ.", and someone takes ЗДРАВСТВУЙ out meanwhile.
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  Dialogue dialogue(memory_, random, clock);
  ASSERT_TRUE(dialogue.Say("ну что"_w).completed);
  ASSERT_TRUE(dialogue.Say("всё хорошо"_w).completed);
  Lines learned = WordsOnDisk();
  ASSERT_EQ(learned, (Lines{"СЛОВА", "ЗДРАВСТВУЙ^Глупость.;", "ВСЁ ХОРОШО.^",
                            "ОТВЕТ.^Глупость.;Понятно.;Всё хорошо.;"}));
  LineStore store(&memory_);
  store.LoadFromFile(kWordsFile);
  store.Delete(1);
  store.SaveToFile(kWordsFile);
  const std::string on_disk = *memory_.Contents(kWordsFile);

  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(*memory_.Contents(kWordsFile), on_disk);
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.messages[0],
            "Пока вы исправляли, знания изменились (например, разговор продолжился). Ничего не "
            "записано: знания загружены заново, и ваши изменения показаны снова. Проверьте их и "
            "сохраните ещё раз.\n\n"
            "Этих изменений больше не сделать, того, что они меняют, уже нет:\n"
            "Убрать последний ответ «Глупость.» у ключа «ЗДРАВСТВУЙ» и с ним сам ключ");
  EXPECT_EQ(view_.pending, Lines{"Убрать ответ «Глупость.» у ключа «ОТВЕТ.»"});
  // The list shows the new content with the change made again.
  model_->OnSearchChanged("ответ");
  EXPECT_EQ(view_.RowTexts(), (Lines{"Ключ: ОТВЕТ. *", "    Понятно.", "    Всё хорошо."}));

  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(view_.status, "Сохранено.");
  EXPECT_EQ(WordsOnDisk(), (Lines{"СЛОВА", "ВСЁ ХОРОШО.^", "ОТВЕТ.^Понятно.;Всё хорошо.;"}));
}

TEST_F(CorrectionModelTest, AKnowledgeFileFoundCutIsKeptAndTheWindowSaysSo) {
  const std::string whole = *memory_.Contents(kWordsFile);
  const std::string cut = whole.substr(0, whole.size() - 8);
  memory_.Put(kWordsFile, cut);
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(view_.status, "Сохранено.");
  EXPECT_EQ(view_.messages, Lines{"Файл Base\\Words.Dat был обрезан; прежде чем записать его, он "
                                  "сохранён как был: Base\\Words.Dat.damaged"});
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), cut);
}

TEST_F(CorrectionModelTest, AFailedSaveKeepsTheChanges) {
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  faults_.FailWrite(kWordsFile, WriteStatus::kCannotCreate);
  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(view_.messages,
            Lines{"Не удалось сохранить: Cannot create file Base\\Words.Dat. Изменения не "
                  "потеряны, попробуйте ещё раз."});
  EXPECT_EQ(view_.pending.size(), 1u);
  EXPECT_TRUE(view_.controls.save);
  faults_.ClearFaults();
  model_->OnSave();
  RunJobAndTick();
  EXPECT_EQ(view_.status, "Сохранено.");
  EXPECT_EQ(WordsOnDisk()[1], "КАК ДЕЛА?^Хорошо.;Отлично.;");
}

// --- Closing --------------------------------------------------------------------------------

TEST_F(CorrectionModelTest, ClosingWithChangesAsksToSaveDropOrStay) {
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  const std::string before = *memory_.Contents(kWordsFile);

  model_->OnClose();  // Escape on the question: stay
  EXPECT_EQ(view_.close_questions, Lines{"Изменения не сохранены (1). Сохранить их?"});
  EXPECT_TRUE(view_.open);

  view_.close_answers = {CloseChoice::kDiscard};
  model_->OnClose();
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(*memory_.Contents(kWordsFile), before);

  // Opened again: loaded afresh, nothing pending.
  model_->OnOpen();
  RunJobAndTick();
  EXPECT_EQ(view_.opened, 2);
  EXPECT_TRUE(view_.pending.empty());
  model_->OnSearchChanged("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  view_.close_answers = {CloseChoice::kSave};
  model_->OnClose();
  EXPECT_TRUE(view_.open);
  RunJobAndTick();
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(WordsOnDisk()[1], "КАК ДЕЛА?^Хорошо.;Отлично.;");
}

TEST_F(CorrectionModelTest, SavingOnCloseStaysOpenWhenTheBaseChangedMeanwhile) {
  Opened("глупость");
  Select("    Глупость какая. *");
  model_->OnRemoveReply();
  PutWords({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;Отлично.;Нормально.;"});
  view_.close_answers = {CloseChoice::kSave};
  model_->OnClose();
  RunJobAndTick();
  EXPECT_TRUE(view_.open);
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.pending, Lines{"Убрать ответ «Глупость какая.» у ключа «КАК ДЕЛА?»"});
}

TEST_F(CorrectionModelTest, ClosedWhileLoadingTheSameLoadServesTheNextOpening) {
  model_ = std::make_unique<CorrectionModel>(
      view_, [this] { return std::make_unique<FileSystemWrapper>(faults_); });
  model_->OnOpen();
  model_->OnClose();
  EXPECT_FALSE(view_.open);
  EXPECT_FALSE(view_.ticks.has_value());
  model_->OnOpen();
  EXPECT_EQ(view_.jobs.size(), 1u);
  EXPECT_EQ(view_.ticks, kJobTickMs);
  RunJobAndTick();
  EXPECT_EQ(model_->CurrentStep(), Step::kReady);
}

}  // namespace
}  // namespace besedka::window_test
