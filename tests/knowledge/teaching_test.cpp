// Tests of a whole teaching run over the phrase base: all or nothing, under
// the base lock, one load and one save, the speaker, progress and cancel,
// and keys that the program then finds as people type.
#include "knowledge/teaching.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "knowledge_test_support.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "rich_text_of.h"
#include "scripted_random.h"

namespace besedka::knowledge::test {
namespace {

using besedka::test_support::FaultFileSystem;
using besedka::test_support::MemoryFileSystem;
using besedka::test_support::W;
using besedka::test_support::operator""_w;

constexpr char kDialogue[] =
    "Привет, как твои дела сегодня?\n"
    "Отлично, собираюсь в кино с друзьями.\n"
    "А на какой фильм вы пойдёте?\n"
    "На новую комедию, говорят, смешная.\n";

class TeachingTest : public ::testing::Test {
 protected:
  TeachingTest() : files_(memory_) { test_support::PutKnownAnswersBase(memory_); }

  std::vector<std::string> Words() {
    LineStore store(&memory_);
    store.LoadFromFile("Base\\Words.Dat");
    return store.Lines();
  }

  TeachResult TeachFrom(const std::vector<std::string>& contents, const TeachOptions& options = {},
                        const RunControl& control = {}) {
    std::vector<TeachingSource> sources;
    for (const std::string& content : contents) sources.push_back(SourceOf(content));
    return Teach(files_, sources, options, control);
  }

  // The reply to a phrase typed on a fresh start of the program (UTF-8).
  std::string ReplyTo(const std::string& typed) {
    Dialogue dialogue(memory_, random_, clock_);
    const SayOutcome outcome = dialogue.Say(Utf8ToCp1251(typed));
    EXPECT_TRUE(outcome.completed) << outcome.error;
    return Cp1251ToUtf8(dialogue.State().reply);
  }

  struct TypedReply {
    const char* typed;
    const char* reply;
  };
  void ExpectReplies(std::initializer_list<TypedReply> cases) {
    for (const TypedReply& c : cases) EXPECT_EQ(ReplyTo(c.typed), c.reply) << c.typed;
  }

  MemoryFileSystem memory_;
  FaultFileSystem files_;
  test_support::ScriptedRandom random_;
  test_support::FixedDateTime clock_;
};

TEST_F(TeachingTest, OneLoadAndOneSaveUnderTheLockAndTheSameFileTwiceAddsNothing) {
  TeachResult result = TeachFrom({kDialogue});
  EXPECT_EQ(result.status, RunStatus::kDone) << result.error;
  EXPECT_EQ(result.pairs_read, 3u);
  EXPECT_EQ(result.keys_added, 3u);
  EXPECT_EQ(result.replies_added, 3u);
  EXPECT_EQ(files_.calls(), (std::vector<std::string>{"lock", "read Base\\Words.Dat",
                                                      "replace Base\\Words.Dat", "unlock"}));
  EXPECT_EQ(Words(), W({
                         "СЛОВА",
                         "ОТЛИЧНО, СОБИРАЮСЬ В КИНО С ДРУЗЬЯМИ^А на какой фильм вы пойдёте?;",
                         "ПРИВЕТ, КАК ТВОИ ДЕЛА СЕГОДНЯ^Отлично, собираюсь в кино с друзьями.;",
                         "А НА КАКОЙ ФИЛЬМ ВЫ ПОЙДЁТЕ^На новую комедию, говорят, смешная.;",
                     }));
  const std::string saved = *memory_.Contents("Base\\Words.Dat");

  files_.ClearCalls();
  result = TeachFrom({kDialogue});
  EXPECT_EQ(result.keys_added + result.replies_added, 0u);
  EXPECT_EQ(result.replies_known, 3u);
  EXPECT_EQ(files_.calls(),
            (std::vector<std::string>{"lock", "read Base\\Words.Dat", "unlock"}));
  EXPECT_EQ(*memory_.Contents("Base\\Words.Dat"), saved);
}

TEST_F(TeachingTest, TaughtKeysAreFoundAsPeopleTypeThem) {
  ASSERT_EQ(TeachFrom({kDialogue}).status, RunStatus::kDone);
  ExpectReplies({
      {"привет, как твои дела сегодня", "Отлично, собираюсь в кино с друзьями."},
      {"Привет, как твои дела сегодня?", "Отлично, собираюсь в кино с друзьями."},
      {"ПРИВЕТ, КАК ТВОИ ДЕЛА СЕГОДНЯ!", "Отлично, собираюсь в кино с друзьями."},
      {"а на какой фильм вы пойдёте", "На новую комедию, говорят, смешная."},
      {"Ну а на какой фильм вы пойдёте?", "На новую комедию, говорят, смешная."},
  });
}

// The knowledge file of the placement tests: stems and keys of the kinds a
// starter base and earlier conversations leave, each with its own reply.
const std::vector<std::string> kStemsAndKeys = {
    "СЛОВА",
    "ЗИМОЙ Я КАТАЮСЬ НА КОНЬКАХ, А ТЫ^Я тоже.;",
    "КИНО^Кино люблю.;",
    "КОНЬКАХ^На коньках не умею.;",
    "ГОРОД^Большой город.;",
    "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД ЛЕТОМ^Летом - Питер.;",
};

constexpr char kPlacedDialogue[] =
    "Завтра едем в Девяткино\n"
    "Возьми зонт.\n"
    "\n"
    "Я катаюсь на коньках\n"
    "Здорово.\n"
    "\n"
    "Какой у тебя любимый город\n"
    "Казань.\n";

TEST_F(TeachingTest, TaughtKeysGoAboveTheShorterKeysTheyHoldAndBelowTheLongerOnes) {
  test_support::KnownAnswersBase().With("Words.Dat", kStemsAndKeys).PutInto(memory_);
  const TeachResult result = TeachFrom({kPlacedDialogue});
  ASSERT_EQ(result.status, RunStatus::kDone) << result.error;
  EXPECT_EQ(result.keys_added, 3u);
  EXPECT_EQ(result.keys_hidden, 1u);
  EXPECT_EQ(Words(), W({
                         "СЛОВА",
                         "ЗИМОЙ Я КАТАЮСЬ НА КОНЬКАХ, А ТЫ^Я тоже.;",
                         // It holds КИНО.
                         "ЗАВТРА ЕДЕМ В ДЕВЯТКИНО^Возьми зонт.;",
                         "КИНО^Кино люблю.;",
                         // Held by the first, it holds КОНЬКАХ.
                         "Я КАТАЮСЬ НА КОНЬКАХ^Здорово.;",
                         "КОНЬКАХ^На коньках не умею.;",
                         "ГОРОД^Большой город.;",
                         "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД ЛЕТОМ^Летом - Питер.;",
                         // Held by the line above, it holds ГОРОД, which
                         // stands above that: hidden.
                         "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД^Казань.;",
                     }));
  ExpectReplies({
      {"завтра едем в Девяткино!", "Возьми зонт."},
      {"пойдём в кино", "Кино люблю."},
      {"я катаюсь на коньках", "Здорово."},
      {"Зимой я катаюсь на коньках, а ты?", "Я тоже."},
      {"на коньках", "На коньках не умею."},
      // The file put ГОРОД above the longer key before: so it stays.
      {"какой у тебя любимый город летом", "Большой город."},
      {"какой у тебя любимый город", "Большой город."},
  });
}

TEST_F(TeachingTest, ADryRunNamesTheHiddenKeysAndWhatHidesThem) {
  test_support::KnownAnswersBase().With("Words.Dat", kStemsAndKeys).PutInto(memory_);
  TeachOptions options;
  options.dry_run = true;
  const TeachResult result = TeachFrom({kPlacedDialogue}, options);
  EXPECT_EQ(result.keys_hidden, 1u);
  ASSERT_EQ(result.hidden.size(), 1u);
  EXPECT_EQ(result.hidden[0].line, 8);
  EXPECT_EQ(result.hidden[0].key, "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД"_w);
  EXPECT_EQ(result.hidden[0].by_line, 6);
  EXPECT_EQ(result.hidden[0].by_key, "ГОРОД"_w);
  // The lines as they would be numbered in the file.
  ASSERT_EQ(result.changed_lines.size(), 3u);
  EXPECT_EQ(result.changed_lines[0], std::make_pair(2, "ЗАВТРА ЕДЕМ В ДЕВЯТКИНО^Возьми зонт.;"_w));
  EXPECT_EQ(result.changed_lines[1], std::make_pair(4, "Я КАТАЮСЬ НА КОНЬКАХ^Здорово.;"_w));
  EXPECT_EQ(result.changed_lines[2], std::make_pair(8, "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД^Казань.;"_w));
  EXPECT_EQ(files_.writes_of("Base\\Words.Dat"), 0);
}

TEST_F(TeachingTest, AnOldKeyGainingRepliesStaysWhereItIsAndIsCountedWhenHidden) {
  test_support::KnownAnswersBase()
      .With("Words.Dat", {"СЛОВА", "ГОРОД^Большой город.;", "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД^"})
      .PutInto(memory_);
  const TeachResult result = TeachFrom({"Какой у тебя любимый город\nКазань.\n"});
  EXPECT_EQ(result.keys_added, 0u);
  EXPECT_EQ(result.keys_hidden, 1u);
  EXPECT_EQ(Words(), W({"СЛОВА", "ГОРОД^Большой город.;", "КАКОЙ У ТЕБЯ ЛЮБИМЫЙ ГОРОД^Казань.;"}));
}

TEST_F(TeachingTest, FailuresWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&, FaultFileSystem&)> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"no knowledge file", [](MemoryFileSystem& m, FaultFileSystem&) { m.Remove("Base\\Words.Dat"); },
       "Cannot open file Base\\Words.Dat"},
      {"unreadable", [](MemoryFileSystem&, FaultFileSystem& f) {
         f.FailRead("Base\\Words.Dat", ReadStatus::kReadFailed);
       }, "Failed to Load Stream"},
      {"read-only", [](MemoryFileSystem& m, FaultFileSystem&) { m.SetReadOnly("Base\\Words.Dat"); },
       "Cannot create file Base\\Words.Dat"},
      {"disk full", [](MemoryFileSystem&, FaultFileSystem& f) {
         f.FailWrite("Base\\Words.Dat", WriteStatus::kWriteFailed);
         f.SetWriteFailureReason("No space left on device");
       }, "Failed to Save Stream (Base\\Words.Dat: No space left on device)"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    test_support::PutKnownAnswersBase(memory);
    FaultFileSystem files(memory);
    c.arrange(memory, files);
    const std::optional<std::string> before = memory.Contents("Base\\Words.Dat");
    const TeachResult result = Teach(files, {SourceOf(kDialogue)}, {});
    EXPECT_EQ(result.status, RunStatus::kFailed) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(memory.Contents("Base\\Words.Dat"), before) << c.what;
    EXPECT_TRUE(test_support::AllUnderLock(files.calls())) << c.what;
  }
}

// Teaching into a knowledge file that lost its end keeps the file as it was
// first, under the base lock, and says so; a dry run writes no copy.
TEST_F(TeachingTest, ACutKnowledgeFileIsKeptBeforeItIsSavedOver) {
  const std::string whole = test_support::RichTextOf(W({"СЛОВА", "КАК ДЕЛА^Хорошо.;", "ПОКА^Пока.;"}));
  const std::string cut = whole.substr(0, whole.size() - 10);
  memory_.Put("Base\\Words.Dat", cut);
  TeachOptions dry;
  dry.dry_run = true;
  EXPECT_TRUE(TeachFrom({kDialogue}, dry).kept_copies.empty());
  EXPECT_FALSE(memory_.Contents("Base\\Words.Dat.damaged"));

  const TeachResult result = TeachFrom({kDialogue});
  EXPECT_EQ(result.status, RunStatus::kDone) << result.error;
  ASSERT_EQ(result.kept_copies.size(), 1u);
  EXPECT_EQ(result.kept_copies[0].file, "Base\\Words.Dat");
  EXPECT_EQ(result.kept_copies[0].copy, "Base\\Words.Dat.damaged");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), cut);
  EXPECT_EQ(Words().size(), 3u + 3u);  // what was there, and the new keys
  EXPECT_TRUE(test_support::AllUnderLock(files_.calls()));
}

TEST_F(TeachingTest, DryRunSaysWhatWouldChangeAndWritesNothing) {
  TeachOptions options;
  options.dry_run = true;
  const TeachResult result = TeachFrom({kDialogue}, options);
  EXPECT_EQ(result.keys_added, 3u);
  ASSERT_EQ(result.changed_lines.size(), 3u);
  EXPECT_EQ(result.changed_lines[0].first, 1);
  EXPECT_EQ(result.changed_lines[0].second,
            "ОТЛИЧНО, СОБИРАЮСЬ В КИНО С ДРУЗЬЯМИ^А на какой фильм вы пойдёте?;"_w);
  EXPECT_EQ(files_.writes_of("Base\\Words.Dat"), 0);
  EXPECT_EQ(Words(), W({"СЛОВА"}));
}

TEST_F(TeachingTest, SpeakerTeachesOnlyTheirAnswers) {
  const std::string chat = Fixture("telegram_chat.json");
  TeachOptions options;
  options.speaker = " саша ";  // blanks and letter case aside
  TeachResult result = TeachFrom({chat, kDialogue}, options);
  ASSERT_EQ(result.status, RunStatus::kDone) << result.error;
  EXPECT_EQ(Passed(result.passed_over, PassReason::kOtherSpeaker), 1u);
  EXPECT_EQ(result.replies_added, 2u + 3u);  // Саша's two answers, the dialogue whole
  EXPECT_EQ(result.speaker_not_named, (std::vector<std::string>{"input"}));
  EXPECT_EQ(Words()[1], "ПРИВЕТ! ТЫ ВИДЕЛ, КАКОЙ СЕГОДНЯ ЗАКАТ^Видел, очень красивый! Вот фото: "
                        "https://example.org/sunset;@olya да, закат был просто огонь;"_w);

  options.speaker = "user111";  // Оля by her Telegram id
  result = TeachFrom({chat}, options);
  EXPECT_EQ(result.replies_added, 1u);

  options.speaker = "Петя";
  const std::string before = *memory_.Contents("Base\\Words.Dat");
  result = TeachFrom({chat}, options);
  EXPECT_EQ(result.status, RunStatus::kFailed);
  EXPECT_EQ(result.error,
            "nobody called \"Петя\" writes in input; the people there: Оля Петрова, Саша");
  EXPECT_EQ(*memory_.Contents("Base\\Words.Dat"), before);
}

TEST_F(TeachingTest, ProgressIsReportedAndCancelWritesNothing) {
  std::string big;
  for (int i = 0; i < 70000; ++i) big += "Реплика номер " + std::to_string(i) + " в длинном диалоге\n";
  std::vector<Progress> reports;
  RunControl control;
  control.on_progress = [&](const Progress& p) { reports.push_back(p); };
  std::istringstream in(big);
  const ReadResult read = ReadSource(in, "big.txt", big.size(), control);
  ASSERT_EQ(read.status, RunStatus::kDone);
  ASSERT_GT(reports.size(), 20u);
  EXPECT_EQ(reports.back().done, big.size());
  EXPECT_EQ(reports.back().total, big.size());

  std::atomic<bool> cancel{false};
  control.cancel = &cancel;
  control.on_progress = [&](const Progress& p) {
    if (p.stage == Progress::Stage::kTeaching) cancel = true;
  };
  const TeachResult result = Teach(files_, {read.source}, {}, control);
  EXPECT_EQ(result.status, RunStatus::kCancelled);
  EXPECT_EQ(files_.writes_of("Base\\Words.Dat"), 0);
  EXPECT_EQ(files_.locks_asked(), 0);

  std::istringstream again(big);
  const ReadResult cancelled = ReadSource(again, "big.txt", big.size(), control);
  EXPECT_EQ(cancelled.status, RunStatus::kCancelled);
}

}  // namespace
}  // namespace besedka::knowledge::test
