// The terminal front end besedka-term: the chat window's behaviour on a text
// terminal, one typed line at a time, UTF-8 on the terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace besedka {

class Dialogue;

// What a typed line does, with everything it prints. Text on out and err is
// UTF-8; the dialogue's text is Windows-1251.
class TerminalSession {
 public:
  // colour: mark the program's lines in red with ANSI escapes and clear the
  // screen on "/new", as on a terminal; plain text otherwise, for pipes.
  TerminalSession(Dialogue& dialogue, std::ostream& out, std::ostream& err,
                  bool colour);

  // Start-up: loads the knowledge as the window does on creation and in its
  // loading sequence, and prints the status texts "Загрузка окончена" and
  // "Загружено фраз выученных программой: N", or the error on err.
  void Start();

  // One typed line, without its LF (a trailing CR is dropped). "/new" is
  // "Новый диалог", "/exit" is "Выход", "/help" lists the commands; any other
  // line is said: an empty one does nothing, a longer one than the input
  // line holds (255 characters) is cut to 255. A farewell runs "Выход" after
  // its reply. Errors are printed on err and the session goes on.
  void HandleLine(std::string_view utf8_line);

  // One tick of the one-second idle timer; prints a remark when one comes.
  void Tick();

  // True once "Выход" has written the log block: the program ends.
  bool finished() const { return finished_; }

 private:
  void Say(std::string_view utf8_line);
  void Exit();
  void NewDialogue();
  // Prints the chat view lines added since the last print.
  void PrintNewChatLines();
  void PrintError(const std::string& message);

  Dialogue& dialogue_;
  std::ostream& out_;
  std::ostream& err_;
  bool colour_;
  bool finished_ = false;
  int printed_lines_ = 0;
  // The last idle tick's error, printed once until a remark or a turn
  // succeeds: a failing tick repeats every second.
  std::string idle_error_;
};

// The commands of the session, one per line, for "/help" and "--help".
std::string TerminalCommandsHelp();

// The text of "besedka-term --help".
std::string TerminalUsage();

// Feeds the lines read from input_fd to the session and ticks it once a
// second while it waits, until the session ends or the input does (then no
// log block is written). A last line without its LF is still said. Returns
// the program's exit status: 0.
int RunTerminalSession(TerminalSession& session, int input_fd);

}  // namespace besedka
