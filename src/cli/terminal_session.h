// The terminal front end besedka-term: the chat window's behaviour on a text
// terminal, one typed line at a time, UTF-8 on the terminal.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "window/window_model.h"
#include "window/window_view.h"

namespace besedka {

class Dialogue;

// The window's behaviour on a terminal: a view of the window model that
// prints the chat view's lines as they come and the status bar once loading
// has ended. Text on out and err is UTF-8; the dialogue's text is
// Windows-1251.
class TerminalSession : private WindowView {
 public:
  // colour: mark the program's lines in red with ANSI escapes and clear the
  // screen on "/new", as on a terminal; plain text otherwise, for pipes.
  TerminalSession(Dialogue& dialogue, std::ostream& out, std::ostream& err,
                  bool colour);

  // Start-up: the window's creation and its loading sequence, run once
  // (there is no status bar to keep waiting on): prints the status texts
  // "Загрузка окончена" and "Загружено фраз выученных программой: N", or the
  // errors on err, after which the session goes on all the same. A status
  // shown later (a damaged file kept as it was) is printed on err.
  void Start();

  // One typed line, without its LF (a trailing CR is dropped), held to the
  // input line's rules (FitInputEdit) as if pasted into the empty input
  // line: a tab becomes a blank, other control characters are left out, a
  // line longer than the input line holds keeps its first 255 characters.
  // A line that is "/" and a word of Latin letters (blanks around it
  // allowed, letter case ignored) is a command: "/new" is "Новый диалог",
  // "/exit" is "Выход", "/help" lists the commands, and any other is
  // reported as unknown on err, pointing to "/help", with nothing said. Any
  // other line is said; one that starts with "//" is said without its first
  // "/", and one left empty does nothing. A farewell runs its steps at once, the last of which is
  // "Выход". Errors are printed on err and the session goes on.
  void HandleLine(std::string_view utf8_line);

  // One tick of the one-second idle timer; prints a remark when one comes.
  void Tick();

  // Called before the session prints anything, on out or on err: a line
  // editor takes the half-typed line off the screen so that the text lands
  // on lines of its own. Empty: nothing is called.
  void SetBeforeOutput(std::function<void()> hook) { before_output_ = std::move(hook); }

  // True once "Выход" has written the log block: the program ends.
  bool finished() const { return finished_; }

  // The program's exit status when the session ends, however it ends
  // ("Выход", a farewell, the end of the input): 0 when the phrase base was
  // loaded at start, kBaseNotLoaded when it could not be, so that a script
  // can tell.
  int ExitStatus() const;
  static constexpr int kBaseNotLoaded = 1;

 private:
  // The window, as a terminal draws it.
  void AppendChatLine(std::string_view text, Speaker speaker, bool first_line) override;
  void ClearChat() override;
  void ClearInput() override {}
  void SetInputReadOnly(bool) override {}
  void FocusInput() override {}
  void SetSayEnabled(bool) override {}
  // Once started, a new status (a file kept as it was) is printed on err.
  void SetStatus(StatusPanel, std::string_view text) override;
  void ShowError(std::string_view message) override;
  // No timers: the idle second ticks from the input loop, the loading
  // sequence runs once at start, and a farewell's steps follow at once.
  void StartTimer(WindowTimer, int) override {}
  void StopTimer(WindowTimer) override {}
  Box Frame() const override { return Box{}; }
  Size SmallestFrame() const override { return Size{}; }
  void SetFrame(const Box&) override {}
  void Close() override { finished_ = true; }

  // A command line, as the rules of the input line left it.
  void RunCommand(std::u32string_view line);
  // Writes text to out or err at once.
  void Print(std::ostream& stream, std::string_view text);

  std::ostream& out_;
  std::ostream& err_;
  bool colour_;
  bool finished_ = false;
  bool started_ = false;  // Start has run: a status shown from then on is printed
  std::function<void()> before_output_;
  WindowModel model_;
};

// The commands of the session, one per line, for "/help" and "--help".
std::string TerminalCommandsHelp();

// The text of "besedka-term --help".
std::string TerminalUsage();

// Feeds the lines read from input_fd to the session and ticks it once a
// second (idle_second) while it waits, until the session ends or the input
// does (then no log block is written). A last line without its LF is still
// said. On POSIX systems, when input_fd and standard output are both a
// terminal, the line is typed in a line editor (see LineEditor); pipes and
// files are read as they come. Returns the program's exit status, the
// session's ExitStatus.
int RunTerminalSession(TerminalSession& session, int input_fd,
                       std::chrono::milliseconds idle_second = std::chrono::seconds(1));

}  // namespace besedka
