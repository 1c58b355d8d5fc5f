// Tests of correcting the knowledge file by hand: the replies as the lookup
// says them, the search as besedka-base find ignores letter case, the
// changes and their refusals, and the one save that never overwrites what
// was learned meanwhile.
#include "knowledge/knowledge_corrections.h"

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
#include "rich_text_of.h"
#include "scripted_random.h"
#include "small_base.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using test_support::W;
using test_support::operator""_w;
using Lines = std::vector<std::string>;
using Status = CorrectionSaveResult::Status;

Lines Utf8(const std::vector<std::string>& cp1251_lines) {
  Lines lines;
  for (const std::string& line : cp1251_lines) lines.push_back(Cp1251ToUtf8(line));
  return lines;
}

TEST(KeyLineRepliesTest, RepliesAreWhatTheLookupSaysAndWhatIsWritten) {
  struct Case {
    const char* line;
    Lines said;
    Lines written;
    std::vector<bool> in_key;
  };
  const Case cases[] = {
      {"КАК ДЕЛА?^Хорошо.;Отлично.;", {"Хорошо.", "Отлично."}, {"Хорошо.", "Отлично."},
       {false, false}},
      // Every ";" of the line counts, the key's too: the second reply the
      // lookup can give starts inside the key.
      {"НУ; ЛАДНО.^Пока.;Ага.;", {"Пока.", " ЛАДНО.^Пока.", "Ага."},
       {"Пока.", " ЛАДНО.^Пока.", "Ага."}, {false, true, false}},
      // An empty reply is said with the ";" that closes it and what follows.
      {"КТО?^Я.;;Он.;", {"Я.", ";Он.", "Он."}, {"Я.", "", "Он."}, {false, false, false}},
      {"ПРИВЕТ.^Ну ^_^ привет.;", {"Ну ^_^ привет."}, {"Ну ^_^ привет."}, {false}},
      // A reply no ";" closes runs to the end; text after the last ";" is
      // never said.
      {"КЛЮЧ^Ответ", {"Ответ"}, {"Ответ"}, {false}},
      {"КЛЮЧ^А;Б", {"А"}, {"А"}, {false}},
      {"^КЛЮЧ^А;", {"А"}, {"А"}, {false}},
      // No replies: a key without any yet, and lines that are no key lines.
      {"ПРИВЕТ.^", {}, {}, {}},
      {"строка без ключа", {}, {}, {}},
      {"^", {}, {}, {}},
      {"", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = Utf8ToCp1251(c.line);
    Lines said;
    Lines written;
    std::vector<bool> in_key;
    for (const KeyLineReply& reply : RepliesOf(line)) {
      said.push_back(Cp1251ToUtf8(reply.Said(line)));
      written.push_back(Cp1251ToUtf8(reply.Written(line)));
      in_key.push_back(reply.in_key);
    }
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(in_key, c.in_key);
  }
}

TEST(CheckReplyTextTest, RefusesWhatCannotStandAsOneReply) {
  struct Case {
    const char* text;
    CorrectionProblem problem;
    const char* characters;
  };
  const Case cases[] = {
      {"Хорошо, спасибо!", CorrectionProblem::kNone, ""},
      {"Ну ^_^ привет.", CorrectionProblem::kNone, ""},
      {" с пробелами ", CorrectionProblem::kNone, ""},
      {"", CorrectionProblem::kEmpty, ""},
      {"   ", CorrectionProblem::kEmpty, ""},
      {"Да; нет.", CorrectionProblem::kSeparator, ""},
      {"Да.\nНет.", CorrectionProblem::kLineBreak, ""},
      {"Да.\r\nНет.", CorrectionProblem::kLineBreak, ""},
      {"Да.\rНет.", CorrectionProblem::kLineBreak, ""},
      {"Да\tнет\x07\x07.", CorrectionProblem::kControl, "U+0009, U+0007"},
      {"Привет 😀, 日本", CorrectionProblem::kNotInCodePage,
       "😀 (U+1F600), 日 (U+65E5), 本 (U+672C)"},
      // Windows-1251 has these.
      {"Ёлка — «ёлка» №1 €", CorrectionProblem::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CorrectionCheck check = CheckReplyText(c.text);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.characters, c.characters);
  }
}

// A file system of the corrections' own that forwards to files.
std::unique_ptr<FileSystem> Over(FileSystem& files) {
  return std::make_unique<FileSystemWrapper>(files);
}

class KnowledgeCorrectionsTest : public ::testing::Test {
 protected:
  KnowledgeCorrectionsTest() : faults_(memory_) {}

  void PutWords(std::initializer_list<std::string_view> lines) {
    memory_.Put(kWordsFile, test_support::RichTextOf(W(lines)));
  }
  Lines WordsOnDisk() {
    LineStore store(&memory_);
    store.LoadFromFile(kWordsFile);
    return Utf8(store.Lines());
  }
  // The corrections over their own file system, which forwards to faults_.
  KnowledgeCorrections& Loaded() {
    corrections_ = std::make_unique<KnowledgeCorrections>(Over(faults_));
    corrections_->Load();
    return *corrections_;
  }
  Lines Held() const { return Utf8(corrections_->Lines()); }

  MemoryFileSystem memory_;
  FaultFileSystem faults_;
  std::unique_ptr<KnowledgeCorrections> corrections_;
};

// What Find listed, as text: "KEY" or "[KEY]" when the key holds the text,
// then each reply, "[...]" when it holds the text, "!" before one that
// starts in the key.
std::vector<Lines> Shown(const KnowledgeMatches& matches) {
  std::vector<Lines> shown;
  for (const FoundKey& key : matches.keys) {
    Lines entry;
    const std::string key_text = Cp1251ToUtf8(key.key);
    entry.push_back(std::to_string(key.line) + " " +
                    (key.holds_text ? "[" + key_text + "]" : key_text));
    for (const FoundReply& reply : key.replies) {
      const std::string text = Cp1251ToUtf8(reply.text);
      entry.push_back((reply.correctable ? "" : "!") +
                      (reply.holds_text ? "[" + text + "]" : text));
    }
    shown.push_back(entry);
  }
  return shown;
}

TEST_F(KnowledgeCorrectionsTest, FindsKeysAndRepliesLetterCaseAsideAndMarksWhichHoldTheText) {
  PutWords({"ГЛУПОСТЬ в заголовке никогда не ключ^Глупость;",
            "КАК ДЕЛА?^Хорошо.;Глупость какая.;",
            "ГЛУПОСТЬ^Сам такой.;",
            "НУ; ГЛУПОСТЬ^Ладно.;",
            "строка без каретки: глупость",
            "ЁЛКА^Ёлочка.;",
            "ПРИВЕТ^Hello, World.;",
            "ДЕЛА?^Нормально.;"});
  KnowledgeCorrections& corrections = Loaded();
  struct Case {
    const char* text;
    std::vector<Lines> shown;
  };
  const Case cases[] = {
      {"глупость",
       {{"1 КАК ДЕЛА?", "Хорошо.", "[Глупость какая.]"},
        {"2 [ГЛУПОСТЬ]", "Сам такой."},
        // The reply that starts in the key holds the text too.
        {"3 [НУ; ГЛУПОСТЬ]", "Ладно.", "![ ГЛУПОСТЬ^Ладно.]"}}},
      // е and ё are two letters; Latin letters fold too.
      {"елка", {}},
      {"ёлочка", {{"5 ЁЛКА", "[Ёлочка.]"}}},
      {"WORLD", {{"6 ПРИВЕТ", "[Hello, World.]"}}},
      // Across the caret the text is neither in a key nor in a reply.
      {"?^", {}},
      {"дела?", {{"1 [КАК ДЕЛА?]", "Хорошо.", "Глупость какая."}, {"7 [ДЕЛА?]", "Нормально."}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const KnowledgeMatches matches = corrections.Find(Utf8ToCp1251(c.text), 10);
    EXPECT_EQ(Shown(matches), c.shown);
    EXPECT_EQ(matches.more, 0u);
  }
}

TEST_F(KnowledgeCorrectionsTest, ListsAtMostTheNumberAskedAndCountsTheRest) {
  PutWords({"", "А1^да;", "Б^нет;", "А2^да;", "А3^да;", "А4^да;"});
  const KnowledgeMatches matches = Loaded().Find("а"_w, 2);
  EXPECT_EQ(Shown(matches), (std::vector<Lines>{{"1 [А1]", "[да]"}, {"3 [А2]", "[да]"}}));
  EXPECT_EQ(matches.more, 2u);
}

TEST(FoldedKnowledgeTest, TheLinesCountedPastTheListAreThoseItWouldList) {
  // Past the lines listed, a line is counted from where the text stands in
  // it; it must count exactly the lines the list would show.
  const Lines lines = {"Фразы", "КАК ДЕЛА?^Хорошо.;Отлично.;", "НУ; ЛАДНО.^Пока.;Ага.;",
                       "КТО?^Я.;;Он", "КЛЮЧ^Ответ", "КЛЮЧ^Ответ;хвост", "^НЕ КЛЮЧ",
                       "БЕЗ КАРЕТКИ", "КЛЮЧ^а;б^в;", "ОН^Я;ты", "КЛЮЧ^;хвост"};
  std::vector<std::string> cp1251;
  for (const std::string& line : lines) cp1251.push_back(Utf8ToCp1251(line));
  FoldedKnowledge folded;
  folded.Reset(cp1251);
  for (const char* text : {"о", "он", "хвост", "ответ", "ключ", "ладно.^пока", ";", "^", "а;б",
                           "ок", "ты", "я", "не", "в"}) {
    SCOPED_TRACE(text);
    const std::string wanted = Utf8ToCp1251(text);
    const std::size_t listed = folded.Find(cp1251, wanted, 100).keys.size();
    EXPECT_EQ(folded.Find(cp1251, wanted, 0).more, listed);
  }
}

TEST_F(KnowledgeCorrectionsTest, ChangesAreMadeAtOnceAndNamedForTheSave) {
  PutWords({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;Отлично.;", "КТО?^Я.;;Он.;",
            "ГЛУПОСТЬ^Сам такой.;Ну и ну.;", "КЛЮЧ^Последний"});
  KnowledgeCorrections& corrections = Loaded();
  EXPECT_TRUE(corrections.RemoveReply(1, 1).ok());
  EXPECT_TRUE(corrections.ChangeReply(1, 1, "Замечательно!").ok());
  // The empty reply goes with its own ";" only.
  EXPECT_TRUE(corrections.RemoveReply(2, 1).ok());
  EXPECT_TRUE(corrections.RemoveKey(3).ok());
  // A reply no ";" closes: changed and removed to the end of the line.
  EXPECT_TRUE(corrections.ChangeReply(3, 0, "Другой").ok());
  EXPECT_EQ(Held(), (Lines{"Заголовок", "КАК ДЕЛА?^Хорошо.;Замечательно!;", "КТО?^Я.;Он.;",
                           "КЛЮЧ^Другой"}));
  // The last reply takes the key with it: a key without replies answers
  // nothing.
  EXPECT_FALSE(corrections.Pending().back().key_removed);
  EXPECT_TRUE(corrections.RemoveReply(3, 0).ok());
  EXPECT_EQ(Held().back(), "КТО?^Я.;Он.;");
  EXPECT_TRUE(corrections.Pending().back().key_removed);
  // Find shows the lines as they are now.
  EXPECT_EQ(Shown(corrections.Find("замечательно"_w, 10)),
            (std::vector<Lines>{{"1 КАК ДЕЛА?", "Хорошо.", "[Замечательно!]"}}));

  const std::vector<Correction>& pending = corrections.Pending();
  ASSERT_EQ(pending.size(), 6u);
  EXPECT_EQ(pending[0].kind, CorrectionKind::kRemoveReply);
  EXPECT_EQ(Cp1251ToUtf8(pending[0].key), "КАК ДЕЛА?");
  EXPECT_EQ(Cp1251ToUtf8(pending[0].reply), "Глупость какая.");
  EXPECT_EQ(pending[1].kind, CorrectionKind::kChangeReply);
  EXPECT_EQ(Cp1251ToUtf8(pending[1].reply), "Отлично.");
  EXPECT_EQ(Cp1251ToUtf8(pending[1].new_reply), "Замечательно!");
  EXPECT_EQ(pending[2].reply, "");
  EXPECT_EQ(pending[3].kind, CorrectionKind::kRemoveKey);
  EXPECT_EQ(Cp1251ToUtf8(pending[3].key), "ГЛУПОСТЬ");
  EXPECT_EQ(pending[3].replies, 2u);
  // Nothing is written before the save.
  EXPECT_EQ(memory_.writes(), 0);
}

TEST_F(KnowledgeCorrectionsTest, RefusedChangesChangeNothing) {
  PutWords({"Заголовок", "НУ; ЛАДНО.^Пока.;Ага.;", "ДА^Да.;"});
  KnowledgeCorrections& corrections = Loaded();
  const Lines before = Held();
  struct Case {
    const char* what;
    CorrectionCheck check;
    CorrectionProblem problem;
  };
  const Case cases[] = {
      {"a reply that starts in the key", corrections.RemoveReply(1, 1),
       CorrectionProblem::kReplyInKey},
      {"changed, in the key", corrections.ChangeReply(1, 1, "Пока."),
       CorrectionProblem::kReplyInKey},
      {"a reply past the last", corrections.RemoveReply(2, 1), CorrectionProblem::kNoSuchReply},
      {"line 0", corrections.RemoveKey(0), CorrectionProblem::kNoSuchReply},
      {"past the end", corrections.RemoveKey(3), CorrectionProblem::kNoSuchReply},
      {"a separator", corrections.ChangeReply(2, 0, "Да; нет."), CorrectionProblem::kSeparator},
      {"a character Windows-1251 lacks", corrections.ChangeReply(2, 0, "Да 😀"),
       CorrectionProblem::kNotInCodePage},
      {"empty", corrections.ChangeReply(2, 0, ""), CorrectionProblem::kEmpty},
      // The same text is no change.
      {"the same text", corrections.ChangeReply(2, 0, "Да."), CorrectionProblem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.check.problem, c.problem);
  }
  EXPECT_EQ(Held(), before);
  EXPECT_TRUE(corrections.Pending().empty());
}

TEST_F(KnowledgeCorrectionsTest, EqualLinesAndEqualRepliesAreToldApartByTheirPlace) {
  PutWords({"", "ДА^Да.;Да.;", "НЕТ^Нет.;", "ДА^Да.;Да.;"});
  KnowledgeCorrections& corrections = Loaded();
  EXPECT_TRUE(corrections.ChangeReply(3, 1, "Ага.").ok());
  EXPECT_EQ(Held(), (Lines{"", "ДА^Да.;Да.;", "НЕТ^Нет.;", "ДА^Да.;Ага.;"}));
}

TEST_F(KnowledgeCorrectionsTest, AllChangesGoInOneDurableSaveUnderTheLock) {
  PutWords({"Заголовок", "КАК ДЕЛА?^Хорошо.;Глупость какая.;", "ГЛУПОСТЬ^Сам такой.;"});
  KnowledgeCorrections& corrections = Loaded();
  corrections.RemoveReply(1, 1);
  corrections.RemoveKey(2);
  faults_.ClearCalls();
  const CorrectionSaveResult result = corrections.Save();
  EXPECT_EQ(result.status, Status::kSaved);
  EXPECT_EQ(faults_.writes_of(kWordsFile), 1);
  EXPECT_TRUE(test_support::AllUnderLock(faults_.calls())) << ::testing::PrintToString(faults_.calls());
  EXPECT_EQ(WordsOnDisk(), (Lines{"Заголовок", "КАК ДЕЛА?^Хорошо.;"}));
  // Saved as the program saves: Rich Text.
  EXPECT_EQ(memory_.Contents(kWordsFile)->rfind("{\\rtf", 0), 0u);
  EXPECT_TRUE(corrections.Pending().empty());

  // The next save knows the file as it saved it: no change meanwhile.
  corrections.ChangeReply(1, 0, "Отлично.");
  EXPECT_EQ(corrections.Save().status, Status::kSaved);
  EXPECT_EQ(WordsOnDisk(), (Lines{"Заголовок", "КАК ДЕЛА?^Отлично.;"}));
  // Nothing pending: nothing written.
  faults_.ClearCalls();
  EXPECT_EQ(corrections.Save().status, Status::kSaved);
  EXPECT_TRUE(faults_.calls().empty());
}

TEST_F(KnowledgeCorrectionsTest, WhatATurnLearnedMeanwhileIsKeptAndTheChangesAreShownAgain) {
  test_support::PutKnownAnswersBase(memory_);
  PutWords({"СЛОВА", "ОТВЕТ.^Глупость.;Понятно.;", "ПОКА^До встречи.;Глупость.;",
            "ЗДРАВСТВУЙ^Привет.;"});
  KnowledgeCorrections& corrections = Loaded();
  EXPECT_TRUE(corrections.RemoveReply(1, 0).ok());                   // "Глупость." of ОТВЕТ.
  EXPECT_TRUE(corrections.ChangeReply(2, 1, "Увидимся.").ok());      // "Глупость." of ПОКА
  EXPECT_TRUE(corrections.RemoveReply(3, 0).ok());                   // ЗДРАВСТВУЙ's only reply

  // Meanwhile the conversation goes on: "Ответ." answers a first phrase,
  // and the next is learned as a reply to it, which moves the line ОТВЕТ.
  // to the end; and someone removes ЗДРАВСТВУЙ's reply by hand.
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  Dialogue dialogue(memory_, random, clock);
  ASSERT_TRUE(dialogue.LoadKnowledge().ok());
  ASSERT_TRUE(dialogue.Say("ну что"_w).completed);
  ASSERT_TRUE(dialogue.Say("всё хорошо"_w).completed);
  Lines learned = WordsOnDisk();
  ASSERT_EQ(learned.size(), 5u);
  ASSERT_EQ(learned[3], "ВСЁ ХОРОШО.^");
  ASSERT_EQ(learned[4], "ОТВЕТ.^Глупость.;Понятно.;Всё хорошо.;");
  learned[2] = "ЗДРАВСТВУЙ^";
  std::vector<std::string> rewritten;
  for (const std::string& line : learned) rewritten.push_back(Utf8ToCp1251(line));
  memory_.Put(kWordsFile, test_support::RichTextOf(rewritten));
  const Lines on_disk = WordsOnDisk();

  const CorrectionSaveResult result = corrections.Save();
  EXPECT_EQ(result.status, Status::kChangedMeanwhile);
  EXPECT_EQ(WordsOnDisk(), on_disk);
  ASSERT_EQ(result.no_longer_apply.size(), 1u);
  EXPECT_EQ(Cp1251ToUtf8(result.no_longer_apply[0].key), "ЗДРАВСТВУЙ");
  EXPECT_EQ(Cp1251ToUtf8(result.no_longer_apply[0].reply), "Привет.");
  // The new content, the changes that still apply made on it again.
  ASSERT_EQ(corrections.Pending().size(), 2u);
  Lines expected = on_disk;
  expected[1] = "ПОКА^До встречи.;Увидимся.;";
  expected[4] = "ОТВЕТ.^Понятно.;Всё хорошо.;";
  EXPECT_EQ(Held(), expected);

  EXPECT_EQ(corrections.Save().status, Status::kSaved);
  EXPECT_EQ(WordsOnDisk(), expected);
}

TEST_F(KnowledgeCorrectionsTest, ChangesMadeAgainFindTheirLineByKeyWhereverItMoved) {
  PutWords({"", "ДА^Да.;Да.;", "НЕТ^Нет.;", "ДА^Да.;Да.;", "ПОКА^Пока.;"});
  KnowledgeCorrections& corrections = Loaded();
  corrections.ChangeReply(3, 1, "Ага.");  // the second ДА line's second Да.
  corrections.RemoveKey(2);               // НЕТ
  // Meanwhile a line was added in front of them all.
  PutWords({"", "НОВЫЙ^Ключ.;", "ДА^Да.;Да.;", "НЕТ^Нет.;", "ДА^Да.;Да.;", "ПОКА^Пока.;"});
  EXPECT_EQ(corrections.Save().status, Status::kChangedMeanwhile);
  EXPECT_EQ(Held(), (Lines{"", "НОВЫЙ^Ключ.;", "ДА^Да.;Да.;", "ДА^Да.;Ага.;", "ПОКА^Пока.;"}));
  // Meanwhile again: the key removed and the first ДА line gone.
  PutWords({"", "НОВЫЙ^Ключ.;", "ДА^Да.;Да.;", "ПОКА^Пока.;Пока!;"});
  const CorrectionSaveResult again = corrections.Save();
  EXPECT_EQ(again.status, Status::kChangedMeanwhile);
  ASSERT_EQ(again.no_longer_apply.size(), 1u);
  EXPECT_EQ(again.no_longer_apply[0].kind, CorrectionKind::kRemoveKey);
  EXPECT_EQ(Held(), (Lines{"", "НОВЫЙ^Ключ.;", "ДА^Да.;Ага.;", "ПОКА^Пока.;Пока!;"}));
}

TEST_F(KnowledgeCorrectionsTest, AFileFoundCutIsKeptBeforeTheChangesAreSavedOverIt) {
  const std::string whole =
      test_support::RichTextOf(test_support::W({"", "ДА^Да.;Нет.;", "ПОКА^Пока.;"}));
  const std::string cut = whole.substr(0, whole.size() - 8);
  memory_.Put(kWordsFile, cut);
  KnowledgeCorrections& corrections = Loaded();
  corrections.RemoveReply(1, 1);
  const CorrectionSaveResult saved = corrections.Save();
  EXPECT_EQ(saved.status, Status::kSaved);
  ASSERT_EQ(saved.kept_copies.size(), 1u);
  EXPECT_EQ(saved.kept_copies[0].copy, "Base\\Words.Dat.damaged");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), cut);
  // Whole since: the next save keeps no copy.
  corrections.RemoveReply(1, 0);
  EXPECT_TRUE(corrections.Save().kept_copies.empty());
}

TEST_F(KnowledgeCorrectionsTest, AFailedSaveKeepsTheChangesForTheNextTry) {
  PutWords({"", "ДА^Да.;Нет.;"});
  KnowledgeCorrections& corrections = Loaded();
  corrections.RemoveReply(1, 1);
  const std::string before = *memory_.Contents(kWordsFile);
  faults_.FailWrite(kWordsFile, WriteStatus::kWriteFailed);
  const CorrectionSaveResult failed = corrections.Save();
  EXPECT_EQ(failed.status, Status::kFailed);
  EXPECT_EQ(failed.error, "Failed to Save Stream");
  EXPECT_EQ(*memory_.Contents(kWordsFile), before);
  EXPECT_EQ(corrections.Pending().size(), 1u);

  // A file gone meanwhile cannot be loaded again: nothing changes.
  faults_.ClearFaults();
  memory_.Remove(kWordsFile);
  const CorrectionSaveResult gone = corrections.Save();
  EXPECT_EQ(gone.status, Status::kFailed);
  EXPECT_EQ(gone.error, "Cannot open file Base\\Words.Dat");
  EXPECT_EQ(Held(), (Lines{"", "ДА^Да.;"}));

  memory_.Put(kWordsFile, before);
  EXPECT_EQ(corrections.Save().status, Status::kSaved);
  EXPECT_EQ(WordsOnDisk(), (Lines{"", "ДА^Да.;"}));
}

TEST_F(KnowledgeCorrectionsTest, AFileThatCannotBeLoadedIsReported) {
  corrections_ = std::make_unique<KnowledgeCorrections>(Over(faults_));
  EXPECT_THROW(corrections_->Load(), StoreError);
  EXPECT_TRUE(corrections_->Lines().empty());
}

}  // namespace
}  // namespace besedka
