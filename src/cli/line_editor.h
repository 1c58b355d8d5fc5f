// The typed line of besedka-term on a POSIX terminal, edited with libedit
// (editline): the usual editing keys, a history of the session's lines, and
// room for the program to print while a line is half typed.
#pragma once

#include <cstddef>
#include <string>

typedef struct editline EditLine;
typedef struct history History;

namespace besedka {

// One line at a time is edited after a prompt, in libedit's unbuffered mode:
// each key is taken as it comes, so that the caller's own wait (poll) goes on
// between keys. The terminal is in libedit's raw mode while a line is edited,
// and back as it was between lines and once the editor is gone. libedit also
// reads the user's ~/.editrc (lines for "besedka-term").
class LineEditor {
 public:
  // Whether lines can be edited on input_fd and output_fd: both are
  // terminals, and the terminal (TERM) is of a kind that moves the cursor.
  static bool Suits(int input_fd, int output_fd);

  // Takes over the terminal; the first line is started at once (StartLine).
  // Text is UTF-8 on the terminal whatever the locale says.
  LineEditor(int input_fd, int output_fd);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  enum class Key {
    kEditing,  // the line is still being typed
    kLine,     // Enter: the line is done, the cursor on the next screen line
    kEnd,      // the end of the input (Ctrl+D on an empty line, or a hangup)
  };
  // Takes the next key from the terminal; call it when input_fd has input.
  // On kLine, *line is the typed line, UTF-8, without its line end, and
  // goes into the history (arrow up brings it back); the terminal is out of
  // raw mode until StartLine.
  Key TakeKey(std::string* line);

  // A new empty line after the prompt, on the line where the cursor stands.
  void StartLine();

  // While a line is being edited: takes the prompt and the half-typed line
  // off the screen, leaving the cursor where the prompt began, so that what
  // the program prints next has lines of its own. Does nothing otherwise, or
  // when they are already off.
  void Hide();
  // Draws the prompt and the hidden line again where the cursor stands (at
  // the start of a screen line, after what was printed), with the cursor
  // where it was; the line goes on being edited. Does nothing unless Hide
  // took them off.
  void Show();

 private:
  static char* Prompt(EditLine* editor);
  // The input has ended: the terminal goes back out of raw mode.
  Key End();

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string locale_before_;
  std::string last_line_;
  bool editing_ = false;
  bool hidden_ = false;
  // The half-typed line while it is off the screen, and the caret in it.
  std::wstring hidden_text_;
  std::size_t hidden_caret_ = 0;
};

}  // namespace besedka
