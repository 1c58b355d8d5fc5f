// The transcript's line format and the block the Exit command appends to the
// conversation log.
#include "log/conversation_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_store.h"
#include "cp1251_literals.h"
#include "fixed_date_time.h"
#include "log/transcript.h"
#include "memory_file_system.h"

namespace besedka {
namespace {

using test_support::FixedDateTime;
using test_support::MemoryFileSystem;
using test_support::CrLfLines;
using test_support::W;
using test_support::operator""_w;

constexpr char kLog[] = "Base\\Log.Tovrel";
constexpr char kWords[] = "Base\\Words.Dat";

// A knowledge file of the given number of lines.
std::string WordsFile(int lines) {
  std::vector<std::string> content;
  for (int i = 0; i < lines; ++i) content.push_back("KEY" + std::to_string(i) + ".^");
  return CrLfLines(content);
}

// The block's lines before the transcript, for the fixed date and time.
std::vector<std::string> BlockHead(const std::string& count,
                                   const std::string& date = "13.12.2024",
                                   const std::string& time = "9:05:07") {
  const std::string indent(22, ' ');
  return {
      "",
      std::string(80, '-'),
      indent + std::string(30, '_'),
      indent + "Дата - "_w + date + "   |   " + "Время -"_w + time,
      indent + std::string(30, '~'),
      "//Загружено фраз выученных программой: "_w + count,
  };
}

std::vector<std::string> Concat(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kClosingRule(53, '=');

class ConversationLogTest : public ::testing::Test {
 protected:
  ConversationLogTest() : log_store_(&files_), words_store_(&files_) {}

  std::vector<std::string> LogLines() {
    LineStore reader(&files_);
    reader.LoadFromFile(kLog);
    return reader.Lines();
  }

  void Exit() { AppendLogBlock(log_store_, words_store_, transcript_, clock_); }

  MemoryFileSystem files_;
  LineStore log_store_;
  LineStore words_store_;
  LineStore transcript_;
  FixedDateTime clock_;
};

TEST(TranscriptTest, UserAndReplyLinesCarryTheirPrefixes) {
  LineStore transcript;
  RecordUserLine(transcript, "Привет."_w);
  RecordReplyLine(transcript, "Здравствуй!"_w);
  RecordUserLine(transcript, "");
  EXPECT_EQ(transcript.Lines(),
            W({"USER:     Привет.", "CPU:     Здравствуй!", "USER:     "}));
  EXPECT_EQ(kUserPrefix.size(), 10u);
  EXPECT_EQ(kReplyPrefix.size(), 9u);
}

TEST_F(ConversationLogTest, ExitBeforeAnyTurnWritesSevenLines) {
  files_.Put(kLog, "");
  files_.Put(kWords, WordsFile(101));
  Exit();
  std::vector<std::string> expected = Concat(BlockHead("100"), {kClosingRule});
  EXPECT_EQ(expected.size(), 7u);
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(ConversationLogTest, ExitAfterTwoTurnsWritesElevenLinesInTurnOrder) {
  files_.Put(kLog, "");
  files_.Put(kWords, WordsFile(3));
  RecordUserLine(transcript_, "Привет."_w);
  RecordReplyLine(transcript_, "Здравствуй."_w);
  RecordUserLine(transcript_, "Как дела?"_w);
  RecordReplyLine(transcript_, "Хорошо."_w);
  Exit();
  std::vector<std::string> expected = Concat(
      BlockHead("2"), W({"USER:     Привет.", "CPU:     Здравствуй.",
                         "USER:     Как дела?", "CPU:     Хорошо."}));
  expected.push_back(kClosingRule);
  EXPECT_EQ(expected.size(), 11u);
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(ConversationLogTest, DateLineLeavesABlankAfterDateButNoneAfterTime) {
  files_.Put(kLog, "");
  files_.Put(kWords, WordsFile(1));
  Exit();
  EXPECT_EQ(LogLines().at(3),
            "                      Дата - 13.12.2024   |   Время -9:05:07"_w);
}

TEST_F(ConversationLogTest, CountIsTheKnowledgeFileLineCountLessOne) {
  const struct {
    int lines;
    const char* count;
  } cases[] = {{101, "100"}, {1, "0"}, {0, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    files_.Put(kLog, "");
    files_.Put(kWords, WordsFile(c.lines));
    Exit();
    EXPECT_EQ(LogLines().at(5), "//Загружено фраз выученных программой: "_w + c.count);
  }
}

TEST_F(ConversationLogTest, EarlierContentAndBlocksStayInOrder) {
  files_.Put(kLog, CrLfLines(W({"Журнал бесед", "  старая строка  "})));
  files_.Put(kWords, WordsFile(2));
  RecordUserLine(transcript_, "Раз."_w);
  RecordReplyLine(transcript_, "Два."_w);
  Exit();

  FixedDateTime next_day("14.12.2024", "10:00:00");
  transcript_.Clear();
  AppendLogBlock(log_store_, words_store_, transcript_, next_day);

  std::vector<std::string> expected = W({"Журнал бесед", "  старая строка  "});
  expected = Concat(expected, BlockHead("1"));
  expected = Concat(expected, W({"USER:     Раз.", "CPU:     Два."}));
  expected.push_back(kClosingRule);
  expected = Concat(expected, BlockHead("1", "14.12.2024", "10:00:00"));
  expected.push_back(kClosingRule);
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(ConversationLogTest, CountsTheKnowledgeFileAsItStandsAtExit) {
  files_.Put(kLog, "");
  files_.Put(kWords, WordsFile(101));
  words_store_.LoadFromFile(kWords);  // as counted at start-up
  files_.Put(kWords, WordsFile(104));  // three keys learned since
  Exit();
  EXPECT_EQ(LogLines().at(5), "//Загружено фраз выученных программой: 103"_w);
}

TEST_F(ConversationLogTest, ReadsTheDateBeforeTheTime) {
  class RecordingClock : public DateTimeSource {
   public:
    std::string ShortDate() override { calls += "date;"; return "D"; }
    std::string LongTime() override { calls += "time;"; return "T"; }
    std::string calls;
  } clock;
  files_.Put(kLog, "");
  files_.Put(kWords, WordsFile(1));
  AppendLogBlock(log_store_, words_store_, transcript_, clock);
  EXPECT_EQ(clock.calls, "date;time;");
}

TEST_F(ConversationLogTest, MissingLogIsReportedAndNeverCreated) {
  files_.Put(kWords, WordsFile(5));
  try {
    Exit();
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file Base\\Log.Tovrel");
  }
  EXPECT_FALSE(files_.Contents(kLog).has_value());
  EXPECT_EQ(files_.writes(), 0);
}

TEST_F(ConversationLogTest, FailureLeavesTheLogFileAsItWas) {
  const std::string earlier = CrLfLines(W({"Старый блок"}));
  struct Case {
    const char* name;
    bool words_missing;
    bool log_read_only;
    const char* message;
  };
  const Case cases[] = {
      {"knowledge file missing", true, false, "Cannot open file Base\\Words.dat"},
      {"log cannot be written", false, true, "Cannot create file Base\\Log.Tovrel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.Put(kLog, earlier);
    if (!c.words_missing) files.Put(kWords, WordsFile(3));
    files.SetReadOnly(kLog, c.log_read_only);
    LineStore log_store(&files), words_store(&files), transcript;
    RecordUserLine(transcript, "Привет."_w);
    FixedDateTime clock;
    try {
      AppendLogBlock(log_store, words_store, transcript, clock);
      FAIL() << "no error";
    } catch (const StoreError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(files.Contents(kLog), earlier);
  }
}

TEST_F(ConversationLogTest, ExitAfterAFailureRunsAnewFromTheFileOnDisk) {
  files_.Put(kWords, WordsFile(1));
  EXPECT_THROW(Exit(), StoreError);
  files_.Put(kLog, "");  // an empty log, created by hand
  RecordUserLine(transcript_, "Ещё."_w);
  RecordReplyLine(transcript_, "Да."_w);
  Exit();
  std::vector<std::string> expected =
      Concat(BlockHead("0"), W({"USER:     Ещё.", "CPU:     Да."}));
  expected.push_back(kClosingRule);
  EXPECT_EQ(LogLines(), expected);
}

}  // namespace
}  // namespace besedka
