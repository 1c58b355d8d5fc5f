// besedka-term on a pseudo-terminal, typed into as a person types: the line
// editor's prompt, an idle remark or an error that comes while a line is
// half typed, the history, and the end of the input. What the program writes
// is read back through a small emulation of the terminal's screen.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/base_files.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "temp_folder.h"
#include "text/text_encodings.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Utf8(std::u32string_view text) {
  std::string utf8;
  for (const char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// What a terminal of 80 columns shows for the bytes written to it: the
// characters of each screen line and the cursor. It knows the line ends, the
// cursor movements and the erasures of the xterm terminal type that libedit
// sends; colours and modes change nothing on it. The screen grows downwards
// instead of scrolling, so that every line printed stays to be read.
class Screen {
 public:
  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kHeight = 24;

  void Feed(std::string_view bytes) {
    pending_.append(bytes);
    std::size_t at = 0;
    while (at < pending_.size()) {
      const std::size_t used = Take(std::string_view(pending_).substr(at));
      if (used == 0) break;  // the rest of a sequence is still to come
      at += used;
    }
    pending_.erase(0, at);
  }

  // The screen's lines up to the last one written on or holding the
  // cursor, without blanks at their ends.
  std::vector<std::string> Lines() const {
    std::size_t count = row_ + 1;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      if (rows_[r].find_first_not_of(U' ') != std::u32string::npos) count = std::max(count, r + 1);
    }
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < count; ++r) {
      std::u32string row = r < rows_.size() ? rows_[r] : U"";
      row.erase(row.find_last_not_of(U' ') + 1);
      lines.push_back(Utf8(row));
    }
    return lines;
  }

  // The line the cursor stands on, whole, and its column.
  std::string CursorLine() const { return Lines()[row_]; }
  std::size_t CursorColumn() const { return col_; }

  // Everything, for a failure's message.
  std::string Dump() const {
    std::string dump;
    for (const std::string& line : Lines()) dump += "|" + line + "\n";
    return dump + "cursor at column " + std::to_string(col_) + " of line " +
           std::to_string(row_ + 1);
  }

 private:
  // Takes one character or sequence from the start of bytes; the bytes it
  // used, or 0 when it is not complete yet.
  std::size_t Take(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead == 0x1B) return Escape(bytes);
    if (lead < 0x80) {
      Character(lead);
      return 1;
    }
    const Utf8Character decoded = DecodeUtf8Character(bytes);
    if (decoded.length > 0) {
      Character(decoded.code_point);
      return decoded.length;
    }
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (bytes.size() < needed) return 0;
    Character(U'\uFFFD');
    return 1;
  }

  std::size_t Escape(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] == '[') {
      const std::size_t end = bytes.find_first_of(
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", 2);
      if (end == std::string_view::npos) return 0;
      ControlSequence(bytes.substr(2, end - 2), bytes[end]);
      return end + 1;
    }
    if (bytes[1] == ']') {  // a title: up to BEL or ST
      const std::size_t end = bytes.find_first_of("\a\x1b", 2);
      if (end == std::string_view::npos) return 0;
      return bytes[end] == '\a' ? end + 1 : std::min(end + 2, bytes.size());
    }
    if (bytes[1] == '(' || bytes[1] == ')') return bytes.size() < 3 ? 0 : 3;
    return 2;  // keypad modes and the like
  }

  void Character(char32_t c) {
    switch (c) {
      case U'\r':
        col_ = 0;
        return;
      case U'\n':
        Down(1);
        return;
      case U'\b':
        if (col_ > 0) --col_;
        return;
      case U'\t':
        col_ = std::min(kWidth - 1, (col_ / 8 + 1) * 8);
        return;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) return;
    if (col_ >= kWidth) {  // the wrap waits for the next character
      col_ = 0;
      Down(1);
    }
    std::u32string& row = Row();
    if (row.size() <= col_) row.resize(col_ + 1, U' ');
    row[col_++] = c;
  }

  void ControlSequence(std::string_view parameters, char command) {
    if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) return;
    std::vector<std::size_t> numbers;
    std::size_t number = 0;
    bool any = false;
    for (const char c : parameters) {
      if (c == ';') {
        numbers.push_back(any ? number : 0);
        number = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        number = number * 10 + static_cast<std::size_t>(c - '0');
        any = true;
      }
    }
    numbers.push_back(any ? number : 0);
    const std::size_t n = std::max<std::size_t>(numbers[0], 1);
    std::u32string& row = Row();
    switch (command) {
      case 'A':
        row_ = row_ >= top_ + n ? row_ - n : top_;
        break;
      case 'B':
        Down(n);
        break;
      case 'C':
        col_ = std::min(kWidth - 1, col_ + n);
        break;
      case 'D':
        col_ = col_ >= n ? col_ - n : 0;
        break;
      case 'G':
        col_ = std::min(kWidth, n) - 1;
        break;
      case 'H':
      case 'f':
        row_ = top_ + n - 1;
        col_ = std::max<std::size_t>(numbers.size() > 1 ? numbers[1] : 1, 1) - 1;
        Row();
        break;
      case 'J':
        if (numbers[0] == 2) {
          for (std::size_t r = top_; r < rows_.size(); ++r) rows_[r].clear();
        } else {
          if (row.size() > col_) row.resize(col_);
          for (std::size_t r = row_ + 1; r < rows_.size(); ++r) rows_[r].clear();
        }
        break;
      case 'K':
        if (numbers[0] == 0) {
          if (row.size() > col_) row.resize(col_);
        } else if (numbers[0] == 1) {
          for (std::size_t c = 0; c <= col_ && c < row.size(); ++c) row[c] = U' ';
        } else {
          row.clear();
        }
        break;
      case '@':
        if (row.size() > col_) row.insert(col_, n, U' ');
        if (row.size() > kWidth) row.resize(kWidth);
        break;
      case 'P':
        if (row.size() > col_) row.erase(col_, n);
        break;
      case 'X':
        for (std::size_t c = col_; c < col_ + n && c < row.size(); ++c) row[c] = U' ';
        break;
      default:
        break;  // colours, modes, scrolling regions
    }
  }

  void Down(std::size_t n) {
    row_ += n;
    Row();
    if (row_ >= top_ + kHeight) top_ = row_ - kHeight + 1;
  }

  std::u32string& Row() {
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    return rows_[row_];
  }

  std::vector<std::u32string> rows_{1};
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  std::size_t top_ = 0;
  std::string pending_;
};

TEST(ScreenTest, FollowsTheLineEditorsMovesAndErasures) {
  Screen screen;
  screen.Feed("раз\r\n> пр\xD0");  // a character cut between two writes
  screen.Feed("\xB8вет\x1b[3D\x1b[K\x1b[31mо\x1b[0m\r\n\x1b[Aх");
  EXPECT_EQ(screen.Lines(), (std::vector<std::string>{"раз", "х прио"}));
  EXPECT_EQ(screen.CursorColumn(), 1u);
  screen.Feed("\x1b[2@ab\x1b[1P\x1b[2K\x1b[H\x1b[2J");
  EXPECT_EQ(screen.Lines(), (std::vector<std::string>{""}));
}

const fs::path kProgram = BESEDKA_TERM_FAST_IDLE_PROGRAM;

// The keys a terminal sends.
constexpr char kEnter[] = "\r";
constexpr char kLeft[] = "\x1b[D";
constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kCtrlD[] = "\x04";

// besedka-term with an idle second of second_ms, on a pseudo-terminal of
// 80 columns and 24 lines of the xterm type, in folder, with no locale set
// (it uses UTF-8 all the same) and no ~/.editrc.
class TermOnPty {
 public:
  TermOnPty(const fs::path& folder, int second_ms) {
    const std::string program = kProgram.string();
    const std::string second = std::to_string(second_ms);
    winsize size{};
    size.ws_row = Screen::kHeight;
    size.ws_col = Screen::kWidth;
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::setenv("HOME", folder.c_str(), 1);
      for (const char* name : {"EDITRC", "LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"}) {
        ::unsetenv(name);
      }
      ::execl(program.c_str(), program.c_str(), second.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
  }
  TermOnPty(const TermOnPty&) = delete;
  TermOnPty& operator=(const TermOnPty&) = delete;
  ~TermOnPty() {
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(terminal_);
  }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t written = ::write(terminal_, keys.data(), keys.size());
      if (written > 0) {
        keys.remove_prefix(static_cast<std::size_t>(written));
      } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        throw std::runtime_error("the terminal takes no more keys");
      } else {
        Read(10);
      }
    }
  }

  // Reads what the program writes until done() holds; false when it has not
  // after a generous while, or the program has ended first.
  bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (Clock::now() > deadline || !Read(100)) return done();
    }
    return true;
  }

  // Waits for the program to end by itself; its exit status, or -1.
  int Wait() {
    // Its output ends when it closes the terminal, on its way out.
    if (!WaitFor([this] { return Ended(); })) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      ended_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  const Screen& screen() const { return screen_; }
  // Everything the program wrote, as it wrote it.
  const std::string& written() const { return written_; }

 private:
  // Waits up to timeout_ms for output and takes it; false once nothing more
  // can come.
  bool Read(int timeout_ms) {
    pollfd output{terminal_, POLLIN, 0};
    if (::poll(&output, 1, timeout_ms) <= 0) return !Ended();
    char buffer[4096];
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got > 0) {
      written_.append(buffer, static_cast<std::size_t>(got));
      screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      return true;
    }
    // EIO: the program has ended and closed the terminal.
    return got < 0 && (errno == EAGAIN || errno == EINTR);
  }

  bool Ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  int status_ = 0;
  bool ended_ = false;
  Screen screen_;
  std::string written_;
};

class TermOnPtyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(kProgram)) << "build it first: " << kProgram; }
};

// An idle second of 10 ms: a remark 0.6 to 0.9 s after the last turn.
constexpr int kFastSecondMs = 10;

constexpr std::size_t kAtEnd = std::string::npos;

// Whether the cursor stands on the prompt and the line typed after it, at
// the column given or at the line's end.
bool AtLine(const Screen& screen, std::string_view typed, std::size_t column = kAtEnd) {
  std::string line = "> " + std::string(typed);
  line.erase(line.find_last_not_of(' ') + 1);
  // The prompt's two columns, and one a character of typed.
  const std::size_t end = 2 + static_cast<std::size_t>(std::count_if(
                                  typed.begin(), typed.end(), [](char byte) {
                                    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
                                  }));
  return screen.CursorLine() == line && screen.CursorColumn() == (column == kAtEnd ? end : column);
}

const std::vector<std::string> kStart = {
    "Загрузка окончена",
    "Загружено фраз выученных программой: 0",
};

// The screen is kStart and the lines said, with the line printed meanwhile
// standing alone above the half-typed line after its prompt (and maybe
// alone earlier on too), never inside another line.
::testing::AssertionResult ShowsPrintedAboveTheLine(const Screen& screen,
                                                    const std::vector<std::string>& said,
                                                    const std::string& printed,
                                                    const std::string& line) {
  std::vector<std::string> expected = kStart;
  expected.insert(expected.end(), said.begin(), said.end());
  expected.push_back("> " + line);
  const std::vector<std::string> lines = screen.Lines();
  std::vector<std::string> others;
  for (const std::string& shown : lines) {
    if (shown != printed) others.push_back(shown);
    if (shown != printed && shown.find(printed) != std::string::npos) {
      return ::testing::AssertionFailure() << "printed inside a line:\n" << screen.Dump();
    }
  }
  if (others != expected || lines.size() < 2 || lines[lines.size() - 2] != printed) {
    return ::testing::AssertionFailure() << screen.Dump();
  }
  return ::testing::AssertionSuccess();
}

// A remark (or a repeated error) printed into a half-typed line was
// "я сейчас пишу длиннуюМолчание - золото…".
TEST_F(TermOnPtyTest, WhatTheIdleSecondPrintsLandsAboveTheHalfTypedLine) {
  const struct {
    const char* what;
    bool pause_file;
    std::string printed;
  } cases[] = {
      {"a remark", true, "Пауза."},
      {"an error", false, "Cannot open file Base\\Pause.Dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder folder;
    test_support::KnownAnswersBase().WriteInto(folder.path());
    if (!c.pause_file) fs::remove(folder.path() / "Base" / "Pause.Dat");
    TermOnPty term(folder.path(), kFastSecondMs);
    ASSERT_TRUE(term.WaitFor([&] { return AtLine(term.screen(), ""); }))
        << term.screen().Dump();

    // A turn, then half a line with the cursor moved back into it, in one go,
    // so that the second's count starts again under the typing.
    term.Type(std::string("привет") + kEnter + "я пишу фразу" + kLeft + kLeft + kLeft + kLeft +
              kLeft);
    ASSERT_TRUE(term.WaitFor([&] {
      return AtLine(term.screen(), "я пишу фразу", 9);
    })) << term.screen().Dump();
    const std::size_t typed_at = term.written().size();

    // Whatever came before, what comes now comes with the line half typed.
    ASSERT_TRUE(term.WaitFor([&] {
      return term.written().find(c.printed, typed_at) != std::string::npos &&
             AtLine(term.screen(), "я пишу фразу", 9);
    })) << term.screen().Dump();
    EXPECT_TRUE(ShowsPrintedAboveTheLine(term.screen(), {"> привет", "Привет.", "Ответ."},
                                         c.printed, "я пишу фразу"));
    EXPECT_EQ(term.screen().CursorColumn(), 9u) << term.screen().Dump();

    // The line is still being edited where the cursor was.
    term.Type(std::string("длинную ") + kEnter);
    ASSERT_TRUE(term.WaitFor([&] {
      const std::vector<std::string> lines = term.screen().Lines();
      return std::find(lines.begin(), lines.end(), "Я пишу длинную фразу.") != lines.end() &&
             AtLine(term.screen(), "");
    })) << term.screen().Dump();
    const std::vector<std::string> lines = term.screen().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "> я пишу длинную фразу"), lines.end())
        << term.screen().Dump();

    term.Type(kCtrlD);
    EXPECT_EQ(term.Wait(), 0) << term.screen().Dump();
  }
}

TEST_F(TermOnPtyTest, ArrowsBringBackTheLinesSaid) {
  test_support::TempFolder folder;
  test_support::KnownAnswersBase().WriteInto(folder.path());
  // A minute of idle seconds: no remark comes in between.
  TermOnPty term(folder.path(), 1000);
  ASSERT_TRUE(term.WaitFor([&] { return AtLine(term.screen(), ""); }))
      << term.screen().Dump();
  term.Type(std::string("привет") + kEnter + "как живёшь" + kEnter);
  ASSERT_TRUE(term.WaitFor([&] {
    return term.screen().Lines().size() == kStart.size() + 7 && AtLine(term.screen(), "");
  })) << term.screen().Dump();

  const struct {
    std::string keys;
    std::string line;
  } steps[] = {
      {kUp, "как живёшь"},
      {kUp, "привет"},
      {kDown, "как живёшь"},
  };
  for (const auto& step : steps) {
    term.Type(step.keys);
    EXPECT_TRUE(term.WaitFor([&] { return AtLine(term.screen(), step.line); }))
        << step.line << "\n" << term.screen().Dump();
  }
  term.Type(std::string(" ты") + kEnter + "/exit" + kEnter);
  EXPECT_EQ(term.Wait(), 0);
  // The lines typed (the replies are drawn from what was learned meanwhile).
  const std::vector<std::string> lines = term.screen().Lines();
  std::vector<std::string> typed;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(typed),
               [](const std::string& line) { return line.starts_with("> "); });
  EXPECT_EQ(typed, (std::vector<std::string>{"> привет", "> как живёшь", "> как живёшь ты",
                                             "> /exit"}))
      << term.screen().Dump();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Как живёшь ты."), lines.end())
      << term.screen().Dump();
}

}  // namespace
}  // namespace besedka
