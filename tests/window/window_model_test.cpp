// The window model driven as a window's events drive it, time stepped by
// hand: start-up, the input line's state, the commands, idle remarks, the
// farewell, the exit and the error policy.
#include "window/window_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/content_digest.h"
#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "recording_view.h"
#include "rich_text_of.h"
#include "scripted_random.h"
#include "window/farewell_drift.h"

namespace besedka::window_test {
namespace {

using besedka::test_support::operator""_w;
using Line = RecordingView::ShownLine;
using Lines = std::vector<std::string>;

using besedka::test_support::CrLfLines;
using besedka::test_support::W;

constexpr char kLearned[] = "Загружено фраз выученных программой: ";

// A phrase base in which every reply is known in advance: no key to find, so
// statements get "Ответ." and questions "Вопрос?".
class WindowModelTest : public ::testing::Test {
 protected:
  WindowModelTest() { besedka::test_support::PutKnownAnswersBase(files); }

  WindowModel& Model() {
    model = std::make_unique<WindowModel>(dialogue, view);
    return *model;
  }
  // Created and through its loading sequence.
  WindowModel& Started() {
    Model().OnCreated();
    model->OnLoadingTick();
    return *model;
  }
  void Type(std::string_view utf8) { model->OnInputChanged(Utf8ToCp1251(utf8)); }
  void Say(std::string_view utf8) {
    Type(utf8);
    model->OnSay();
  }

  Lines LogLines() {
    LineStore log(&files);
    log.LoadFromFile("Base\\Log.Tovrel");
    return log.Lines();
  }

  besedka::test_support::MemoryFileSystem files;
  // Over files: reads made to fail with another message.
  besedka::test_support::FaultFileSystem faults{files};
  besedka::test_support::ScriptedRandom random;
  besedka::test_support::FixedDateTime clock;
  Dialogue dialogue{faults, random, clock};
  RecordingView view;
  std::unique_ptr<WindowModel> model;
};

// --- Start-up ------------------------------------------------------------------

TEST_F(WindowModelTest, CreationStartsTheTimersAndLoadsTheKnowledge) {
  Model().OnCreated();
  EXPECT_EQ(view.Interval(WindowTimer::kIdleSecond), 1000);
  EXPECT_EQ(view.Interval(WindowTimer::kLoadingSequence), 0);
  EXPECT_FALSE(view.Running(WindowTimer::kFarewellStep));
  EXPECT_EQ(files.reads(), 1);
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.status[0], "");
  EXPECT_EQ(view.status[1], "");
  EXPECT_FALSE(view.say_enabled);
  EXPECT_GT(view.focus_requests, 0);
  EXPECT_FALSE(model->Loaded());
}

TEST_F(WindowModelTest, LoadingShowsTheLearnedPhrases) {
  const struct {
    int lines;
    const char* shown;
  } cases[] = {{101, "100"}, {1, "0"}, {0, "-1"}};
  for (const auto& c : cases) {
    std::string words;
    for (int i = 0; i < c.lines; ++i) words += "КЛЮЧ"_w + std::to_string(i) + "^Ответ.;\r\n";
    files.Put("Base\\Words.Dat", words);
    view = RecordingView();
    Started();
    EXPECT_EQ(view.status[0], "Загрузка окончена") << c.lines;
    EXPECT_EQ(view.status[1], std::string(kLearned) + c.shown) << c.lines;
    EXPECT_EQ(model->StatusText(StatusPanel::kLearnedCount),
              Utf8ToCp1251(std::string(kLearned) + c.shown));
    EXPECT_FALSE(view.input_read_only);
    EXPECT_FALSE(view.Running(WindowTimer::kLoadingSequence));
    EXPECT_TRUE(model->Loaded());
    // The sequence enabled the button, but the input line is empty.
    EXPECT_FALSE(view.say_enabled);
    EXPECT_TRUE(view.errors.empty());
  }
}

TEST_F(WindowModelTest, TheCountIsShownAsItNowOnceAKnowledgeWindowHasWrittenIt) {
  files.Put("Base\\Words.Dat", "Фразы\r\nКЛЮЧ^Ответ.;\r\n"_w);
  // Taught before the loading sequence has ended: the sequence shows it.
  Model().OnCreated();
  model->OnKnowledgeChanged();
  EXPECT_EQ(view.status[1], "");
  model->OnLoadingTick();
  EXPECT_EQ(view.status[1], std::string(kLearned) + "1");

  files.Put("Base\\Words.Dat", "Фразы\r\nКЛЮЧ^Ответ.;\r\nДРУГОЙ^Да.;\r\nТРЕТИЙ^Нет.;\r\n"_w);
  model->OnKnowledgeChanged();
  EXPECT_EQ(view.status[1], std::string(kLearned) + "3");
  EXPECT_EQ(view.status[0], "Загрузка окончена");
  EXPECT_TRUE(view.errors.empty());

  // A count that cannot be had is reported, and the last one stays.
  files.Remove("Base\\Words.Dat");
  model->OnKnowledgeChanged();
  EXPECT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.status[1], std::string(kLearned) + "3");
}

TEST_F(WindowModelTest, FailedLoadsAreRetriedEverySecondAndEachMessageShownOnce) {
  files.Remove("Base\\Words.Dat");
  Model().OnCreated();
  EXPECT_EQ(view.errors, Lines{"Cannot open file Base\\Words.dat"});

  // Behind the open box the timer ticks on; those ticks open no second box.
  view.while_error_open = [this] {
    model->OnLoadingTick();
    model->OnLoadingTick();
  };
  model->OnLoadingTick();
  EXPECT_EQ(view.errors, (Lines{"Cannot open file Base\\Words.dat",
                                "Cannot open file Base\\Words.Dat"}));
  EXPECT_EQ(view.status[0], "Идёт загрузка подождите...");
  EXPECT_EQ(view.status[1], "");
  EXPECT_TRUE(view.input_read_only);
  EXPECT_FALSE(view.say_enabled);
  EXPECT_EQ(view.Interval(WindowTimer::kLoadingSequence), 1000);

  // Once the box is closed, the retries go on; the same failure is not
  // shown again, a new one is.
  view.while_error_open = nullptr;
  for (int i = 0; i < 5; ++i) model->OnLoadingTick();
  EXPECT_EQ(view.errors.size(), 2u);
  files.Put("Base\\Words.Dat", CrLfLines(W({"", "КЛЮЧ^Ответ.;"})));
  faults.FailRead("Base\\Words.Dat", ReadStatus::kReadFailed);
  model->OnLoadingTick();
  model->OnLoadingTick();
  EXPECT_EQ(view.errors.back(), "Failed to Load Stream");
  EXPECT_EQ(view.errors.size(), 3u);

  // Once the file can be read, the next attempt completes the sequence.
  faults.ClearFaults();
  const int reads_before = files.reads();
  model->OnLoadingTick();
  EXPECT_EQ(view.errors.size(), 3u);
  EXPECT_EQ(view.status[0], "Загрузка окончена");
  EXPECT_EQ(view.status[1], std::string(kLearned) + "1");
  EXPECT_FALSE(view.input_read_only);
  EXPECT_FALSE(view.Running(WindowTimer::kLoadingSequence));
  // A late tick of the stopped timer changes nothing.
  model->OnLoadingTick();
  EXPECT_EQ(files.reads(), reads_before + 1);
}

// --- The input line and Say ---------------------------------------------------------

TEST_F(WindowModelTest, SayIsUsableExactlyWhileTheInputLineHoldsText) {
  Started();
  const struct {
    const char* text;
    bool enabled;
  } steps[] = {{"п", true}, {"", false}, {" ", true}, {"", false}};
  for (const auto& step : steps) {
    const int focus_before = view.focus_requests;
    Type(step.text);
    EXPECT_EQ(view.say_enabled, step.enabled) << step.text;
    EXPECT_EQ(model->SayEnabled(), step.enabled) << step.text;
    EXPECT_GT(view.focus_requests, focus_before);
  }
}

TEST_F(WindowModelTest, InsertSaysOnlyWhileSayIsUsable) {
  // Before the knowledge is loaded, text in the input line does not count.
  files.Remove("Base\\Words.Dat");
  Model().OnCreated();
  model->OnLoadingTick();
  Type("привет");
  model->OnInsertKey();
  EXPECT_FALSE(model->SayEnabled());
  EXPECT_TRUE(view.chat.empty());

  files.Put("Base\\Words.Dat", CrLfLines(W({"СЛОВА"})));
  model->OnLoadingTick();
  EXPECT_TRUE(model->SayEnabled());
  model->OnInsertKey();
  EXPECT_EQ(view.chat.size(), 2u);
  // The line is empty now: the key says nothing.
  model->OnInsertKey();
  EXPECT_EQ(view.chat.size(), 2u);
}

TEST_F(WindowModelTest, SayShowsBothLinesAndEmptiesTheInputLine) {
  Started();
  Say("привет");
  Say("как дела?");
  EXPECT_EQ(view.chat, (std::vector<Line>{{"Привет.", false},
                                          {"Ответ.", true},
                                          {"Как дела?", false},
                                          {"Вопрос?", true}}));
  EXPECT_EQ(view.input_clears, 2);
  EXPECT_EQ(model->InputText(), "");
  EXPECT_FALSE(view.say_enabled);
  EXPECT_EQ(dialogue.Transcript().Count(), 4);
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(WindowModelTest, SayWithAnEmptyLineDoesNothingWhateverTheButtonState) {
  Started();
  model->OnSay();
  EXPECT_TRUE(view.chat.empty());
  EXPECT_EQ(random.reseeds(), 0);
  // The Insert key says the text although the button is shown disabled.
  Type("привет");
  view.say_enabled = false;
  model->OnSay();
  EXPECT_EQ(view.chat.size(), 2u);
}

TEST_F(WindowModelTest, FailedTurnKeepsThePhraseInTheInputLine) {
  files.Remove("Base\\Povtor.Dat");
  Started();
  Say("привет");
  Say("привет");  // a repeat, answered from the missing list
  EXPECT_EQ(view.errors, Lines{"Cannot open file Base\\Povtor.Dat"});
  EXPECT_EQ(model->InputText(), "привет"_w);
  EXPECT_EQ(view.input_clears, 1);
  EXPECT_TRUE(view.say_enabled);
  EXPECT_EQ(view.chat.size(), 2u);
}

// A journal of learning turns found damaged part way when the base is opened
// is kept aside, and the window says so once it has loaded.
TEST_F(WindowModelTest, AJournalFoundDamagedAtOpeningIsSaidOnceLoaded) {
  const std::string entry = EncodeJournalEntry(
      {{"Base\\Words.Dat", DigestOf(*files.Contents("Base\\Words.Dat")), {{LineChange::Kind::kAdd, 0, "КЛЮЧ^Да.;"_w}}}});
  std::string journal = EncodeJournalHeader(1) + entry + entry;
  journal[kJournalHeaderSize + entry.size() + 15] ^= 0x40;
  files.Put(kJournalFile, journal + entry);
  JournaledFileSystem base(files);
  ASSERT_TRUE(base.Fold().folded);  // as the program does when it opens the base
  Dialogue over_journal(base, random, clock);
  WindowModel window(over_journal, view);
  window.OnCreated();
  window.OnLoadingTick();
  EXPECT_EQ(view.status[0],
            "Журнал обучения Base\\.besedka.journal повреждён; ходы до повреждения записаны в "
            "базу, а журнал сохранён как был: Base\\.besedka.journal.damaged");
  EXPECT_EQ(files.Contents("Base\\.besedka.journal.damaged"), journal + entry);
  EXPECT_EQ(view.status[1], std::string(kLearned) + "1");
}

// A knowledge file cut short (its Rich Text groups never close) is loaded as
// it is; the turn that saves over it first keeps it, and says so once.
TEST_F(WindowModelTest, ACutKnowledgeFileIsKeptBeforeTheFirstSaveOverIt) {
  const std::string whole =
      besedka::test_support::RichTextOf(W({"Знания", "КЛЮЧ^Ответ.;", "ДРУГОЙ КЛЮЧ^Ответ.;"}));
  const std::string cut = whole.substr(0, whole.size() / 2);
  files.Put("Base\\Words.Dat", cut);
  Started();
  EXPECT_EQ(view.status[0], "Загрузка окончена");
  Say("привет");  // nothing learned yet: nothing saved
  EXPECT_EQ(view.status[0], "Загрузка окончена");
  EXPECT_FALSE(files.Contents("Base\\Words.Dat.damaged"));
  Say("сегодня тепло");  // learned: the knowledge file is saved
  EXPECT_EQ(files.Contents("Base\\Words.Dat.damaged"), cut);
  EXPECT_EQ(view.status[0], "Файл Base\\Words.Dat был обрезан; прежде чем записать его, он "
                            "сохранён как был: Base\\Words.Dat.damaged");
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.chat.size(), 4u);
  // Saved whole since: no second copy, nothing more said.
  view.status[0].clear();
  Say("а завтра дождь");
  EXPECT_EQ(view.status[0], "");
  EXPECT_FALSE(files.Contents("Base\\Words.Dat.damaged-2"));
}

TEST_F(WindowModelTest, FocusGoesBackToTheInputLine) {
  Started();
  const int before = view.focus_requests;
  model->OnFocusLeftInput();
  EXPECT_EQ(view.focus_requests, before + 1);
}

TEST_F(WindowModelTest, NewDialogueEmptiesTheScreenAndForgetsTheRepeat) {
  files.Remove("Base\\Povtor.Dat");
  Started();
  Say("привет");
  Type("полслова");
  model->OnNewDialogue();
  EXPECT_TRUE(view.chat.empty());
  EXPECT_EQ(model->InputText(), "");
  EXPECT_FALSE(view.say_enabled);
  EXPECT_EQ(dialogue.Transcript().Count(), 0);
  // The phrase said before is no repeat now (a repeat would fail).
  Say("привет");
  EXPECT_EQ(view.chat.size(), 2u);
  EXPECT_TRUE(view.errors.empty());
}

// --- The idle second ------------------------------------------------------------------

TEST_F(WindowModelTest, IdleRemarkIsRedAndLeavesTheInputLineAlone) {
  Started();
  Say("привет");
  Type("полсло");
  dialogue.MutableState().idle_ticks = 58;
  random.Push({89});  // threshold 90: no remark yet
  model->OnSecond();
  EXPECT_EQ(view.chat.size(), 2u);
  random.Push({59, 0});  // threshold 60, then line 0 of the list
  model->OnSecond();
  EXPECT_EQ(view.chat.back(), (Line{"Пауза.", true}));
  EXPECT_EQ(model->InputText(), "полсло"_w);
  EXPECT_EQ(dialogue.Transcript().Count(), 2);
}

TEST_F(WindowModelTest, RepeatingIdleFailuresAreShownOnceUntilTheSilenceEnds) {
  files.Remove("Base\\Pause.Dat");
  Started();
  dialogue.MutableState().idle_ticks = 100;
  // None on top of an open box, and none again once it is closed.
  random.Push({59, 59, 59, 59, 59});
  view.while_error_open = [this] {
    model->OnSecond();
    model->OnSecond();
  };
  model->OnSecond();
  EXPECT_EQ(view.errors, Lines{"Cannot open file Base\\Pause.Dat"});
  view.while_error_open = nullptr;
  model->OnSecond();
  model->OnSecond();
  EXPECT_EQ(view.errors.size(), 1u);

  // Another failure is shown at once.
  files.Put("Base\\Pause.Dat", CrLfLines(W({"Пауза."})));
  faults.FailRead("Base\\Pause.Dat", ReadStatus::kReadFailed);
  random.Push({59, 59});
  model->OnSecond();
  model->OnSecond();
  EXPECT_EQ(view.errors, (Lines{"Cannot open file Base\\Pause.Dat", "Failed to Load Stream"}));

  // A completed turn starts the silence anew: its first failure is shown.
  random.Push({1});  // the die of the turn
  Say("привет");
  dialogue.MutableState().idle_ticks = 100;
  random.Push({59, 59});
  model->OnSecond();
  model->OnSecond();
  EXPECT_EQ(view.errors.size(), 3u);

  // So does a remark that comes.
  faults.ClearFaults();
  random.Push({59, 0});
  model->OnSecond();
  EXPECT_EQ(view.chat.back(), (Line{"Пауза.", true}));
  faults.FailRead("Base\\Pause.Dat", ReadStatus::kReadFailed);
  dialogue.MutableState().idle_ticks = 100;
  random.Push({59});
  model->OnSecond();
  EXPECT_EQ(view.errors.size(), 4u);
}

TEST_F(WindowModelTest, FailuresOfWhatThePersonDidAreShownEveryTime) {
  files.Remove("Base\\Povtor.Dat");
  files.Remove("Base\\Log.Tovrel");
  Started();
  Say("привет");
  for (int i = 0; i < 2; ++i) {
    Say("привет");
    model->OnExit();
  }
  EXPECT_EQ(view.errors, (Lines{"Cannot open file Base\\Povtor.Dat", "Cannot open file Base\\Log.Tovrel",
                                "Cannot open file Base\\Povtor.Dat", "Cannot open file Base\\Log.Tovrel"}));
}

// --- Exit and closing -------------------------------------------------------------------

TEST_F(WindowModelTest, ExitWritesTheLogAndCloses) {
  Started();
  Say("привет");
  model->OnExit();
  EXPECT_TRUE(view.errors.empty());
  EXPECT_TRUE(view.closed);
  EXPECT_TRUE(model->Closed());
  EXPECT_TRUE(view.running.empty());
  const Lines log = LogLines();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[6], "USER:     Привет."_w);
  EXPECT_EQ(log[7], "CPU:     Ответ."_w);
}

TEST_F(WindowModelTest, FailedExitKeepsTheWindowOpen) {
  files.Remove("Base\\Log.Tovrel");
  Started();
  model->OnExit();
  EXPECT_EQ(view.errors, Lines{"Cannot open file Base\\Log.Tovrel"});
  EXPECT_FALSE(view.closed);
  Say("привет");
  EXPECT_EQ(view.chat.size(), 2u);
}

TEST_F(WindowModelTest, NoTickIsHandledAfterTheWindowClosed) {
  Started();
  Say("пока");
  model->OnFarewellTick();
  model->OnClosed();
  EXPECT_TRUE(view.running.empty());
  dialogue.MutableState().idle_ticks = 100;
  for (int i = 0; i < 100; ++i) {
    model->OnFarewellTick();
    model->OnSecond();
  }
  EXPECT_EQ(model->FarewellTicks(), 1);
  EXPECT_EQ(files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));
  EXPECT_EQ(view.chat.size(), 2u);
}

// --- The farewell -------------------------------------------------------------------------

TEST_F(WindowModelTest, FarewellDriftsAwayAndExitsOnTheEightiethStep) {
  Started();
  Say("пока");
  EXPECT_EQ(view.Interval(WindowTimer::kFarewellStep), 16);
  // A second farewell neither restarts nor resets the count.
  Say("пока!");
  EXPECT_EQ(model->FarewellTicks(), 0);
  EXPECT_EQ(dialogue.Transcript().Count(), 4);

  for (int tick = 1; tick <= 79; ++tick) {
    const Box before = view.frame;
    model->OnFarewellTick();
    EXPECT_EQ(model->FarewellTicks(), tick);
    EXPECT_EQ(view.frame, NextFarewellFrame(before, view.smallest)) << tick;
  }
  EXPECT_EQ(view.frame, (Box{300 - 79 * 3, 200 - 79 * 2, 120, 60}));
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));

  model->OnFarewellTick();
  EXPECT_EQ(model->FarewellTicks(), 80);
  EXPECT_TRUE(view.closed);
  EXPECT_FALSE(view.Running(WindowTimer::kFarewellStep));
  // The last step moves the window too.
  EXPECT_EQ(view.frame, (Box{300 - 80 * 3, 200 - 80 * 2, 120, 60}));
  EXPECT_EQ(LogLines().size(), 11u);
  EXPECT_EQ(LogLines()[6], "USER:     Пока."_w);
}

TEST_F(WindowModelTest, FarewellGoesOnFromWhereTheWindowWasPutByHand) {
  Started();
  Say("пока");
  model->OnFarewellTick();
  view.frame = {10, 20, 700, 500};
  model->OnFarewellTick();
  EXPECT_EQ(view.frame, (Box{7, 18, 690, 492}));
}

TEST_F(WindowModelTest, FarewellStopsWhereItStandsAfterAFailedExit) {
  files.Remove("Base\\Log.Tovrel");
  Started();
  Say("пока");
  for (int tick = 1; tick < 80; ++tick) model->OnFarewellTick();
  const Box before = view.frame;
  model->OnFarewellTick();
  EXPECT_EQ(view.errors, Lines{"Cannot open file Base\\Log.Tovrel"});
  EXPECT_FALSE(view.Running(WindowTimer::kFarewellStep));
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(view.frame, before);
  // No further step is taken, and "Выход" from the menu still works.
  model->OnFarewellTick();
  EXPECT_EQ(model->FarewellTicks(), 80);
  files.Put("Base\\Log.Tovrel", "");
  model->OnExit();
  EXPECT_TRUE(view.closed);
}

TEST_F(WindowModelTest, NewDialogueDuringTheFarewellDoesNotStopIt) {
  Started();
  Say("пока");
  model->OnFarewellTick();
  model->OnNewDialogue();
  Say("ещё");
  for (int tick = 2; tick <= 80; ++tick) model->OnFarewellTick();
  EXPECT_TRUE(view.closed);
  const Lines log = LogLines();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[6], "USER:     Ещё."_w);
}

}  // namespace
}  // namespace besedka::window_test
