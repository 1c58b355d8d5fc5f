// The Windows window with its knowledge windows under test: the phrase base
// on disk in a fresh folder (the jobs read and write it as the program's
// do), the files "chosen" in the open dialog given by the test, the
// questions answered from a script and recorded, and bounded waits.
#pragma once

#include <windows.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/file_system.h"
#include "base/line_store.h"
#include "temp_folder.h"
#include "win32/correction_window.h"
#include "win32/teaching_window.h"
#include "window_harness.h"

namespace besedka::win32_test {

// The base of the knowledge windows' tests: the known answers' base with
// two keys and their replies.
inline const test_support::SmallBase& KnowledgeBase() {
  static const test_support::SmallBase base = test_support::KnownAnswersBase().With(
      "Words.Dat", {"СЛОВА", "КАК У ТЕБЯ ДЕЛА?^Хорошо.;Глупость какая.;Отлично!;",
                    "ЧТО ТЫ ДЕЛАЕШЬ СЕГОДНЯ?^Читаю книгу.;"});
  return base;
}

// Answers the windows' questions from a script, in order, recording each;
// a question with no answer left is closed as Escape closes it.
struct ScriptedQuestions {
  QuestionAsker Asker() {
    return [this](HWND owner, const Question& question) {
      asked.push_back(question);
      owners.push_back(owner);
      if (answers.empty()) return Answer{};
      Answer answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
  std::vector<Question> asked;
  std::vector<HWND> owners;
  std::deque<Answer> answers;
};

inline Answer Pressed(std::size_t button) { return Answer{button, {}, {}}; }

struct KnowledgeHarness {
  KnowledgeHarness() {
    KnowledgeBase().WriteInto(folder.path());
    files = MakeDiskFileSystem(folder.path());
    dialogue = std::make_unique<Dialogue>(*files, random, clock);
  }
  ~KnowledgeHarness() {
    window.reset();
    Pump(nullptr);
  }

  // The window, started, shown and active.
  MainWindow& Show() {
    KnowledgeWiring wiring;
    wiring.make_files = [dir = folder.path()] { return MakeDiskFileSystem(dir); };
    wiring.choose_files = [this](HWND) { return chosen; };
    wiring.ask = real_boxes ? QuestionAsker(AskInBox) : questions.Asker();
    window = std::make_unique<MainWindow>(*dialogue, errors, GetModuleHandleW(nullptr),
                                          std::move(wiring));
    KillTimer(window->Handle(), MainWindow::TimerId(WindowTimer::kIdleSecond));
    window->Model().OnLoadingTick();
    window->Show(SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    Pump(window.get(), 20);
    return *window;
  }

  TeachingWindow& Teaching() { return window->Teaching(); }
  CorrectionWindow& Correction() { return window->Correction(); }

  void Command(WORD command) {
    SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }

  // "Найти и исправить" opened from the menu, with its knowledge loaded.
  CorrectionWindow& OpenCorrection() {
    Command(kFindAndCorrectCommand);
    EXPECT_TRUE(PumpUntil(
        [this] { return Correction().Model().CurrentStep() == CorrectionModel::Step::kReady; }))
        << "the knowledge never loaded";
    return Correction();
  }

  // Types into the search field of "Найти и исправить", then lets the
  // search run, which waits for the keystrokes to be taken.
  void TypeSearch(std::wstring_view text) {
    Type(Correction().Control(CorrectionWindow::kSearchId), text);
    EXPECT_TRUE(PumpUntil([this] { return !Correction().SearchPending(); })) << "no search ran";
  }

  // Lets the events run until done() holds, for at most rounds rounds of
  // 10 ms; false when it never held, so that a test fails instead of hanging.
  bool PumpUntil(const std::function<bool()>& done, int rounds = 1000) {
    for (int round = 0; round < rounds; ++round) {
      if (done()) return true;
      Pump(window.get(), 10);
    }
    return done();
  }

  // A file in the test's folder, its content as given (UTF-8 text).
  std::string WriteFile(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return test_support::Utf8Of(path);
  }

  std::string Bytes(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The lines of the knowledge file on disk, in UTF-8.
  std::vector<std::string> KnowledgeLines() const {
    LineStore store(files.get());
    store.LoadFromFile("Base\\Words.Dat");
    std::vector<std::string> lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }

  test_support::TempFolder folder;
  std::unique_ptr<FileSystem> files;
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  std::unique_ptr<Dialogue> dialogue;
  RecordingErrorBox errors;
  ScriptedQuestions questions;
  bool real_boxes = false;  // the question boxes themselves, not the script
  std::vector<std::string> chosen;  // what the open dialog gives
  std::unique_ptr<MainWindow> window;
};

// A small dialogue to teach from: each answer's phrase is long enough to
// become a key.
inline constexpr const char* kSmallDialogue =
    "Куда ты поедешь этим летом?\n"
    "На море, к бабушке в Анапу.\n";

// A dialogue long enough that teaching it is still under way when the
// test looks at the window.
inline std::string LongDialogue() {
  std::string text;
  for (int line = 0; line < 300000; ++line) {
    text += "Куда ты поедешь этим летом, номер " + std::to_string(line) + "?\n";
  }
  return text;
}

}  // namespace besedka::win32_test
