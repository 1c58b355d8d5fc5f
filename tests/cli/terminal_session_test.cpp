// The terminal front end: the session driven line by line in memory, and the
// besedka-term program driven through a pipe on a phrase base on disk.
#include "cli/terminal_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "child_process.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "rich_text_of.h"
#include "scripted_random.h"
#include "small_base.h"
#include "temp_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::CrLfLines;
using test_support::FaultFileSystem;
using test_support::FixedDateTime;
using test_support::MemoryFileSystem;
using test_support::ScriptedRandom;
using test_support::SmallBase;
using test_support::TempFolder;
using test_support::W;
using test_support::operator""_w;

// A small phrase base whose lists hold one line each, so that every reply is
// known whatever the random draws.
const SmallBase& TerminalBase() {
  static const SmallBase base({
      {"Words.Dat", {"Знания", "КАК ДЕЛА?^Хорошо.;", "ЯСНО.^"}},
      {"W1.Dat", {"Что?"}},
      {"W2.Dat", {"Ясно."}},
      {"Pause.Dat", {"Ты тут?"}},
      {"Povtor.Dat", {"Повторяешься."}},
      {"BigString.Dat", {"Длинно."}},
      {"X.Dat", {"Не ругайся."}},
      {"Log.Tovrel", {}},
  });
  return base;
}

const std::string kStatus =
    "Загрузка окончена\nЗагружено фраз выученных программой: 2\n";

class TerminalSessionTest : public ::testing::Test {
 protected:
  TerminalSessionTest() {
    TerminalBase().PutInto(files_);
  }

  TerminalSession& Session(bool colour = false) {
    session_ = std::make_unique<TerminalSession>(dialogue_, out_, err_, colour);
    return *session_;
  }

  // Output printed since the last call.
  std::string TakeOut() {
    std::string text = out_.str();
    out_.str("");
    return text;
  }
  std::string TakeErr() {
    std::string text = err_.str();
    err_.str("");
    return text;
  }

  std::vector<std::string> LogLines() {
    LineStore log(&files_);
    log.LoadFromFile("Base\\Log.Tovrel");
    return log.Lines();
  }

  MemoryFileSystem files_;
  FaultFileSystem faults_{files_};
  ScriptedRandom random_;
  FixedDateTime clock_;
  Dialogue dialogue_{faults_, random_, clock_};
  std::ostringstream out_, err_;
  std::unique_ptr<TerminalSession> session_;
};

TEST_F(TerminalSessionTest, StartPrintsTheLoadingStatus) {
  Session().Start();
  EXPECT_EQ(TakeOut(), kStatus);
  EXPECT_EQ(TakeErr(), "");
}

TEST_F(TerminalSessionTest, StartWithoutKnowledgePrintsTheErrorsAndGoesOn) {
  files_.Remove("Base\\Words.Dat");
  TerminalSession& session = Session();
  session.Start();
  EXPECT_EQ(TakeOut(), "");
  EXPECT_EQ(TakeErr(),
            "Cannot open file Base\\Words.dat\nCannot open file Base\\Words.Dat\n");
  session.HandleLine("ты дура");  // the abuse list needs no knowledge
  EXPECT_EQ(TakeOut(), "Ты дура.\nНе ругайся.\n");
  EXPECT_EQ(session.ExitStatus(), TerminalSession::kBaseNotLoaded);
}

TEST_F(TerminalSessionTest, ExitStatusIsZeroOnlyWhenTheBaseWasLoaded) {
  TerminalSession& session = Session();
  session.Start();
  EXPECT_EQ(session.ExitStatus(), 0);
  // A failure later on is printed and is no failure of the program.
  files_.Remove("Base\\X.Dat");
  session.HandleLine("ты дура");
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\X.Dat\n");
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST_F(TerminalSessionTest, PrintsTheShownPhraseThenTheReply) {
  TerminalSession& session = Session();
  session.HandleLine("привет");
  session.HandleLine("как дела?\r");
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\nКак дела?\nХорошо.\n");
  EXPECT_EQ(TakeErr(), "");
  EXPECT_FALSE(session.finished());
}

TEST_F(TerminalSessionTest, EmptyLineSaysNothing) {
  TerminalSession& session = Session();
  session.HandleLine("");
  session.HandleLine("\r");
  EXPECT_EQ(TakeOut(), "");
  EXPECT_EQ(dialogue_.Chat().Count(), 0);
  EXPECT_EQ(random_.reseeds(), 0);
  session.HandleLine(" ");  // a blank is text
  EXPECT_EQ(TakeOut(), " .\nЯсно.\n");
}

TEST_F(TerminalSessionTest, LongLineIsCutTo255Characters) {
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += "я";  // two bytes each in UTF-8
  Session().HandleLine(typed);
  std::string shown = "Я";
  for (int i = 1; i < 255; ++i) shown += "я";
  shown += ".";
  // The die's first face sends a long phrase to the long-input list.
  EXPECT_EQ(TakeOut(), shown + "\nДлинно.\n");
  EXPECT_EQ(dialogue_.Transcript().Get(0), Utf8ToCp1251("USER:     " + shown));
}

// What no one can type into the window's input line does not reach the
// engine from the terminal either.
TEST_F(TerminalSessionTest, LineIsHeldToTheInputLinesRules) {
  const struct {
    const char* what;
    std::string typed;
    std::string shown;  // the phrase as said, or nothing
  } cases[] = {
      {"a NUL byte", std::string("при\0вет", 13), "Привет."},
      {"only NUL bytes", std::string(3, '\0'), ""},
      {"C0 controls and DEL", "\x1b[31mкрасный\x1b[0m\x07\x7f", "[31mкрасный[0m."},
      {"C1 controls", "да\xc2\x96нет\xc2\x9b", "Данет."},
      {"a tab", "имя\tзначение", "Имя значение."},
      {"a CR inside", "раз\rдва", "Раз два."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogue_.NewDialogue();
    Session().HandleLine(c.typed);
    EXPECT_EQ(TakeOut(), c.shown.empty() ? "" : c.shown + "\nЯсно.\n");
    EXPECT_EQ(TakeErr(), "");
  }
  // Nothing of them reached the files.
  for (const char* name : {"Base\\Words.Dat", "Base\\W2.Dat"}) {
    LineStore store(&files_);
    store.LoadFromFile(name);
    for (const std::string& line : store.Lines()) {
      EXPECT_EQ(line.find_first_of(std::string("\0\x07\x1b\x7f\t", 5)), std::string::npos)
          << name << ": " << Cp1251ToUtf8(line);
    }
  }
}

TEST_F(TerminalSessionTest, ColourMarksOnlyTheProgramsLines) {
  TerminalSession& session = Session(/*colour=*/true);
  session.HandleLine("привет");
  EXPECT_EQ(TakeOut(), "Привет.\n\x1b[31mЯсно.\x1b[0m\n");
  session.HandleLine("/new");
  EXPECT_EQ(TakeOut(), "\x1b[H\x1b[2J");
}

TEST_F(TerminalSessionTest, ColourShowsControlCharactersOfTheBaseAsQuestionMarks) {
  files_.Put("Base\\W2.Dat", "\x1b]0;title\x07\x98ok\r\n");
  Session(/*colour=*/true).HandleLine("привет");
  EXPECT_EQ(TakeOut(), "Привет.\n\x1b[31m?]0;title??ok\x1b[0m\n");
}

TEST_F(TerminalSessionTest, FarewellPrintsTheReplyAndWritesTheLogBlock) {
  TerminalSession& session = Session();
  session.HandleLine("привет");
  session.HandleLine("Пока!");
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\nПока!\nЯсно.\n");
  EXPECT_TRUE(session.finished());
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[3], "                      Дата - 13.12.2024   |   Время -9:05:07"_w);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 6, log.end() - 1),
            W({"USER:     Привет.", "CPU:     Ясно.", "USER:     Пока!",
               "CPU:     Ясно."}));
  session.HandleLine("ещё");  // the program has ended
  EXPECT_EQ(TakeOut(), "");
}

TEST_F(TerminalSessionTest, FailedExitIsReportedAndTheSessionGoesOn) {
  files_.Remove("Base\\Log.Tovrel");
  TerminalSession& session = Session();
  session.HandleLine("пока");
  EXPECT_EQ(TakeOut(), "Пока.\nЯсно.\n");
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\Log.Tovrel\n");
  EXPECT_FALSE(session.finished());
  EXPECT_FALSE(files_.Contents("Base\\Log.Tovrel").has_value());

  session.HandleLine("/exit");
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\Log.Tovrel\n");
  EXPECT_FALSE(session.finished());

  files_.Put("Base\\Log.Tovrel", "");
  session.HandleLine("/exit");
  EXPECT_EQ(TakeErr(), "");
  EXPECT_TRUE(session.finished());
  EXPECT_EQ(LogLines().size(), 9u);
}

TEST_F(TerminalSessionTest, NewDialogueStartsTheViewAndTheLogAfresh) {
  TerminalSession& session = Session();
  session.HandleLine("привет");
  session.HandleLine("/new");
  EXPECT_EQ(dialogue_.Chat().Count(), 0);
  session.HandleLine("привет");  // no repeat after the view was emptied
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\nПривет.\nЯсно.\n");
  session.HandleLine("/exit");
  EXPECT_TRUE(session.finished());
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[6], "USER:     Привет."_w);
}

TEST_F(TerminalSessionTest, HelpListsTheCommands) {
  Session().HandleLine("/help");
  const std::string help = TakeOut();
  EXPECT_EQ(help, TerminalCommandsHelp());
  for (const char* command : {"/new", "/exit", "/help", "//"}) {
    EXPECT_NE(help.find(command), std::string::npos) << command;
  }
  EXPECT_EQ(dialogue_.Chat().Count(), 0);
}

// A mistyped command was learned as a phrase.
TEST_F(TerminalSessionTest, UnknownCommandSaysSoAndPointsToHelp) {
  TerminalSession& session = Session();
  const std::string words_before = *files_.Contents("Base\\Words.Dat");
  const struct {
    std::string typed;
    std::string shown;  // in the message
  } cases[] = {
      {"/nosuch", "/nosuch"},
      {"/NoSuch  ", "/NoSuch"},
      {" /new сейчас", "/new сейчас"},
      {"/me\tулыбается", "/me улыбается"},
      {"/exit2", "/exit2"},
  };
  for (const auto& c : cases) {
    session.HandleLine(c.typed);
    EXPECT_EQ(TakeErr(), "Неизвестная команда «" + c.shown +
                             "». Команды: /help. Сказать это фразой: «/" + c.shown + "».\n")
        << c.typed;
  }
  EXPECT_EQ(TakeOut(), "");
  EXPECT_EQ(dialogue_.Chat().Count(), 0);
  EXPECT_EQ(random_.reseeds(), 0);
  EXPECT_EQ(*files_.Contents("Base\\Words.Dat"), words_before);
  EXPECT_FALSE(session.finished());
}

TEST_F(TerminalSessionTest, CommandsTakeBlanksAroundAndAnyLetterCase) {
  TerminalSession& session = Session();
  session.HandleLine(" /HELP ");
  EXPECT_EQ(TakeOut(), TerminalCommandsHelp());
  session.HandleLine("привет");
  session.HandleLine("/New\t");
  EXPECT_EQ(dialogue_.Chat().Count(), 0);
  session.HandleLine("/Exit");
  EXPECT_TRUE(session.finished());
  EXPECT_EQ(TakeErr(), "");
}

// Only "/" and a Latin word is a command: other phrases that start with "/"
// or a smiley are said, and "//" says one that would be a command.
TEST_F(TerminalSessionTest, PhrasesThatStartWithASlashAreSaid) {
  const struct {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"//me улыбается", "/me улыбается."},
      {"//new", "/new."},
      {"///", "//."},
      {"/ ну и ну", "/ ну и ну."},
      {"/привет", "/привет."},
      {"/(^_^)/", "/(^_^)/."},
      {":-/", ":-/."},
      {"/", "/."},
  };
  TerminalSession& session = Session();
  for (const auto& c : cases) {
    session.HandleLine(c.typed);
    EXPECT_EQ(TakeOut(), c.shown + "\nЯсно.\n") << c.typed;
  }
  EXPECT_EQ(TakeErr(), "");
  EXPECT_FALSE(session.finished());
}

TEST_F(TerminalSessionTest, FailedTurnPrintsTheErrorOnly) {
  files_.Remove("Base\\X.Dat");
  TerminalSession& session = Session();
  session.HandleLine("ты дура");
  EXPECT_EQ(TakeOut(), "");
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\X.Dat\n");
  session.HandleLine("привет");
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\n");
}

// A full disk: the save's message, then the file and the system's reason.
TEST_F(TerminalSessionTest, FailedSaveNamesTheFileAndTheSystemsReason) {
  faults_.FailWrite("Base\\W2.Dat", WriteStatus::kWriteFailed);
  faults_.SetWriteFailureReason("No space left on device");
  TerminalSession& session = Session();
  session.HandleLine("привет");
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\n");
  // Filed under the statements: the turn saves them.
  session.HandleLine("сегодня тепло");
  EXPECT_EQ(TakeOut(), "");
  EXPECT_EQ(TakeErr(), "Failed to Save Stream (Base\\W2.Dat: No space left on device)\n");
}

// A knowledge file cut short is loaded as it is, and kept before the first
// save over it; the terminal says so once.
TEST_F(TerminalSessionTest, ACutKnowledgeFileIsKeptAndSaidOnce) {
  const std::string whole = test_support::RichTextOf(W({"Знания", "КАК ДЕЛА?^Хорошо.;", "ЯСНО.^"}));
  files_.Put("Base\\Words.Dat", whole.substr(0, whole.size() - 20));
  TerminalSession& session = Session();
  session.Start();
  EXPECT_EQ(TakeOut(), "Загрузка окончена\nЗагружено фраз выученных программой: 2\n");
  session.HandleLine("привет");  // nothing learned yet: nothing saved
  EXPECT_EQ(TakeErr(), "");
  session.HandleLine("сегодня тепло");
  EXPECT_EQ(TakeOut(), "Привет.\nЯсно.\nСегодня тепло.\nЯсно.\n");
  EXPECT_EQ(TakeErr(), "Файл Base\\Words.Dat был обрезан; прежде чем записать его, он сохранён "
                       "как был: Base\\Words.Dat.damaged\n");
  EXPECT_EQ(files_.Contents("Base\\Words.Dat.damaged"), whole.substr(0, whole.size() - 20));
  session.HandleLine("а завтра дождь");
  EXPECT_EQ(TakeErr(), "");
}

TEST_F(TerminalSessionTest, IdleRemarkIsPrintedWhenItComes) {
  TerminalSession& session = Session(/*colour=*/true);
  random_.Push({0});  // threshold 1: not yet 60, drawn again
  random_.Push({59});  // threshold 60
  session.Tick();
  EXPECT_EQ(TakeOut(), "");
  dialogue_.MutableState().idle_ticks = 59;
  random_.Push({59, 0});  // threshold 60, then line 0 of Pause.Dat
  session.Tick();
  EXPECT_EQ(TakeOut(), "\x1b[31mТы тут?\x1b[0m\n");
  EXPECT_EQ(dialogue_.State().idle_ticks, 0);
}

// A line editor takes the half-typed line off the screen on this call; text
// printed without it would land inside that line.
TEST_F(TerminalSessionTest, EveryPrintOnOutOrErrIsAnnouncedFirst) {
  std::ostringstream both;
  TerminalSession session(dialogue_, both, both, /*colour=*/false);
  session.SetBeforeOutput([&both] { both << "|"; });
  session.Start();
  session.HandleLine("привет");
  session.HandleLine("/nosuch");
  session.HandleLine("/help");
  dialogue_.MutableState().idle_ticks = 90;
  random_.Push({59, 0});  // a remark
  session.Tick();
  files_.Remove("Base\\Pause.Dat");
  dialogue_.MutableState().idle_ticks = 90;
  random_.Push({59});  // an error
  session.Tick();
  EXPECT_EQ(both.str(), "|" + kStatus + "|Привет.\n|Ясно.\n|Неизвестная команда «/nosuch». " +
                            "Команды: /help. Сказать это фразой: «//nosuch».\n|" +
                            TerminalCommandsHelp() + "|Ты тут?\n" +
                            "|Cannot open file Base\\Pause.Dat\n");
}

TEST_F(TerminalSessionTest, RepeatedIdleFailureIsPrintedOnce) {
  files_.Remove("Base\\Pause.Dat");
  TerminalSession& session = Session();
  dialogue_.MutableState().idle_ticks = 90;
  for (int i = 0; i < 3; ++i) {
    random_.Push({59});
    session.Tick();
  }
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\Pause.Dat\n");

  // After a completed turn a new failure is news again.
  session.HandleLine("привет");
  dialogue_.MutableState().idle_ticks = 90;
  random_.Push({59});
  session.Tick();
  EXPECT_EQ(TakeErr(), "Cannot open file Base\\Pause.Dat\n");
}

// --- besedka-term through a pipe -------------------------------------------

const fs::path kTermBinary = BESEDKA_TERM_PROGRAM;

struct RunResult {
  int status = -1;
  std::string out, err;
};

class TermProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kTermBinary)) << "build besedka-term first: " << kTermBinary;
    TerminalBase().WriteInto(folder_.path());
  }

  // "Base\X.Dat" relative to the working folder, "/" between folders.
  static std::string Relative(std::string_view name) {
    std::string relative(name);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return relative;
  }
  void WriteFile(std::string_view name, std::string_view content) {
    folder_.Write(Relative(name), content);
  }
  std::string FileBytes(std::string_view name) { return folder_.Read(Relative(name)); }
  fs::path PathOf(std::string_view name) const { return folder_ / Relative(name); }

  // The lines of a file as the program loads it.
  std::vector<std::string> FileLines(std::string_view name) {
    auto files = MakeDiskFileSystem(folder_.path());
    LineStore store(files.get());
    store.LoadFromFile(name);
    return store.Lines();
  }

  // Runs besedka-term in the working folder, feeding it the pieces of input
  // with the given pause before each after the first, then the end of input.
  RunResult Run(const std::vector<std::string>& pieces,
                std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                const std::vector<std::string>& args = {}) {
    ChildProcess term(kTermBinary, folder_.path(), args);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(pause);
      term.Write(pieces[i]);
    }
    term.CloseInput();
    RunResult result;
    result.status = term.Wait();
    result.out = term.out();
    result.err = term.err();
    return result;
  }

  // Runs it with the given text as its whole input.
  RunResult RunWithInput(std::string_view input, const std::vector<std::string>& args = {}) {
    return Run({std::string(input)}, std::chrono::milliseconds(0), args);
  }

  TempFolder folder_;
};

TEST_F(TermProgramTest, LearningTurnChangesTheListsAndEndOfInputWritesNoLog) {
  const RunResult run = RunWithInput("привет\nну и ладно\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kStatus + "Привет.\nЯсно.\nНу и ладно.\nЯсно.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileLines("Base\\W2.Dat"), W({"Ясно.", "Ну и ладно."}));
  EXPECT_EQ(FileLines("Base\\Words.Dat"),
            W({"Знания", "КАК ДЕЛА?^Хорошо.;", "НУ И ЛАДНО.^", "ЯСНО.^Ну и ладно.;"}));
  EXPECT_EQ(FileBytes("Base\\Log.Tovrel"), "");
}

// The key learned from a line of NUL bytes was three NULs; now such a line
// says nothing, and a NUL inside a phrase is left out of it.
TEST_F(TermProgramTest, ControlCharactersReachNeitherTheReplyNorTheFiles) {
  const std::string input("привет\n\0\0\0\nну\0 и\tладно\x01\n", 38);
  ASSERT_EQ(input.back(), '\n');
  const RunResult run = RunWithInput(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kStatus + "Привет.\nЯсно.\nНу и ладно.\nЯсно.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileLines("Base\\Words.Dat"),
            W({"Знания", "КАК ДЕЛА?^Хорошо.;", "НУ И ЛАДНО.^", "ЯСНО.^Ну и ладно.;"}));
  EXPECT_EQ(FileLines("Base\\W2.Dat"), W({"Ясно.", "Ну и ладно."}));
}

TEST_F(TermProgramTest, FarewellWritesTheLogBlockAndEnds) {
  WriteFile("Base\\Log.Tovrel", CrLfLines(W({"Прежний журнал"})));
  const RunResult run = RunWithInput("как дела?\nпока\nэто уже не читается\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kStatus + "Как дела?\nХорошо.\nПока.\nЯсно.\n");
  EXPECT_EQ(run.err, "");

  const std::vector<std::string> log = FileLines("Base\\Log.Tovrel");
  ASSERT_EQ(log.size(), 12u);
  EXPECT_EQ(log[0], "Прежний журнал"_w);
  EXPECT_EQ(log[1], "");
  EXPECT_EQ(log[2], std::string(80, '-'));
  // "Дата - " and the date, then "Время -" directly followed by the time.
  const std::string date_head = std::string(22, ' ') + "Дата - "_w;
  ASSERT_EQ(log[4].substr(0, date_head.size()), date_head);
  const std::size_t time_at = log[4].find("   |   " + "Время -"_w);
  ASSERT_NE(time_at, std::string::npos);
  EXPECT_GT(time_at, date_head.size());
  const std::size_t time_start = time_at + 7 + 7;
  ASSERT_LT(time_start, log[4].size());
  EXPECT_NE(log[4][time_start], ' ');
  // "пока" was learned as a new key.
  EXPECT_EQ(log[6], "//Загружено фраз выученных программой: 3"_w);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 7, log.end() - 1),
            W({"USER:     Как дела?", "CPU:     Хорошо.", "USER:     Пока.",
               "CPU:     Ясно."}));
  EXPECT_EQ(log.back(), std::string(53, '='));
}

TEST_F(TermProgramTest, MissingListPrintsTheErrorAndGoesOn) {
  fs::remove(PathOf("Base\\X.Dat"));
  const RunResult run = RunWithInput("ты дура\nпривет");  // no LF at the end
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Cannot open file Base\\X.Dat\n");
  EXPECT_EQ(run.out, kStatus + "Привет.\nЯсно.\n");
}

TEST_F(TermProgramTest, ExitCommandAfterInputThatCameLater) {
  const RunResult run = Run({"привет\n", "/exit\n"}, std::chrono::seconds(2));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kStatus + "Привет.\nЯсно.\n");
  EXPECT_EQ(FileLines("Base\\Log.Tovrel").size(), 9u);
}

// A script must be able to tell that the program had nothing to talk from.
TEST_F(TermProgramTest, BaseThatCannotBeLoadedEndsWithStatusOne) {
  const std::string load_errors =
      "Cannot open file Base\\Words.dat\nCannot open file Base\\Words.Dat\n";
  {
    SCOPED_TRACE("no knowledge file");
    fs::remove(PathOf("Base\\Words.Dat"));
    const RunResult run = RunWithInput("ты дура\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, load_errors);
    EXPECT_EQ(run.out, "Ты дура.\nНе ругайся.\n");
  }
  {
    SCOPED_TRACE("no Base folder, ended by /exit");
    fs::remove_all(PathOf("Base"));
    const RunResult run = RunWithInput("/exit\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with(load_errors)) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(TermProgramTest, HelpAndWrongArguments) {
  const RunResult help = RunWithInput("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/exit"), std::string::npos);
  EXPECT_EQ(help.err, "");

  // Cyrillic in the word: it reaches the program and the error as typed.
  const RunResult wrong = RunWithInput("", {"--чепуха"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("лишний аргумент: --чепуха\n"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace besedka
