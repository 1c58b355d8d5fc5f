// The line editor of besedka-term on POSIX terminals, over libedit.
#include "cli/line_editor.h"

#include <histedit.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace besedka {
namespace {

constexpr int kHistorySize = 500;

// A key no keyboard sends (the C1 control U+009F, whose UTF-8 no terminal
// produces for a key), bound to libedit's own redisplay: pushed into the
// input, it makes libedit clear the lines of the prompt and the line and draw
// them anew, which with an empty prompt and line leaves those lines blank.
constexpr wchar_t kRedisplayKey[] = L"\x9f";
constexpr char kRedisplayKeyBinding[] = "\\237";

// libedit decodes the keys by the locale's character set; the terminal
// speaks UTF-8 here whatever the locale says.
void UseUtf8Characters() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

bool LineEditor::Suits(int input_fd, int output_fd) {
  if (!::isatty(input_fd) || !::isatty(output_fd)) return false;
  // A dumb terminal (as in an Emacs shell buffer) cannot move the cursor
  // back over a line; it keeps reading lines as they come.
  const char* terminal = std::getenv("TERM");
  return terminal != nullptr && *terminal != '\0' && std::strcmp(terminal, "dumb") != 0;
}

LineEditor::LineEditor(int input_fd, int output_fd) {
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  locale_before_ = locale != nullptr ? locale : "C";
  UseUtf8Characters();

  editor_ = el_init_fd("besedka-term", stdin, stdout, stderr, input_fd, output_fd, STDERR_FILENO);
  history_ = history_init();
  if (editor_ == nullptr || history_ == nullptr) {
    throw std::runtime_error("libedit could not be set up");
  }
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistorySize);
  history(history_, &event, H_SETUNIQUE, 1);

  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_PROMPT, &LineEditor::Prompt);
  el_set(editor_, EL_EDITOR, "emacs");
  // The terminal is put back as it was before a signal ends the program.
  el_set(editor_, EL_SIGNAL, 1);
  el_set(editor_, EL_HIST, history, history_);
  el_source(editor_, nullptr);
  // After the user's own bindings, which could take the key or change the
  // editing mode and with it the key maps.
  el_set(editor_, EL_BIND, kRedisplayKeyBinding, "ed-redisplay", nullptr);
  el_set(editor_, EL_BIND, "-a", kRedisplayKeyBinding, "ed-redisplay", nullptr);
  StartLine();
}

LineEditor::~LineEditor() {
  if (editor_ != nullptr) {
    if (editing_) el_set(editor_, EL_UNBUFFERED, 0);
    el_end(editor_);
  }
  if (history_ != nullptr) history_end(history_);
  std::setlocale(LC_CTYPE, locale_before_.c_str());
}

char* LineEditor::Prompt(EditLine* editor) {
  static char prompt[] = "> ";
  static char none[] = "";
  LineEditor* self = nullptr;
  el_get(editor, EL_CLIENTDATA, &self);
  return self != nullptr && self->hidden_ ? none : prompt;
}

void LineEditor::StartLine() {
  if (editing_) return;
  // Raw mode, an empty line and the prompt.
  el_set(editor_, EL_UNBUFFERED, 1);
  editing_ = true;
  hidden_ = false;
}

LineEditor::Key LineEditor::TakeKey(std::string* line) {
  if (!editing_) return Key::kEditing;
  Show();
  errno = 0;
  int count = 0;
  const char* text = el_gets(editor_, &count);
  if (text == nullptr) {
    // A key that left the line empty, or nothing to be read: the terminal
    // has gone.
    if (count < 0 && errno != 0 && errno != EINTR && errno != EAGAIN) return End();
    return Key::kEditing;
  }
  std::string_view typed(text, static_cast<std::size_t>(count));
  // Ctrl+D on an empty line ends the input; libedit hands it over as the
  // line "^D" (which Ctrl+V Ctrl+D alone on a line would be too).
  if (typed == "\x04") {
    End();
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return Key::kEnd;
  }
  if (!typed.ends_with('\n')) return Key::kEditing;

  el_set(editor_, EL_UNBUFFERED, 0);
  editing_ = false;
  typed.remove_suffix(1);
  line->assign(typed);
  if (!line->empty()) {
    HistEvent event;
    history(history_, &event, H_ENTER, line->c_str());
  }
  return Key::kLine;
}

LineEditor::Key LineEditor::End() {
  el_set(editor_, EL_UNBUFFERED, 0);
  editing_ = false;
  return Key::kEnd;
}

void LineEditor::Hide() {
  if (!editing_ || hidden_) return;
  const LineInfoW* line = el_wline(editor_);
  hidden_text_.assign(line->buffer, line->lastchar);
  hidden_caret_ = static_cast<std::size_t>(line->cursor - line->buffer);
  const int length = static_cast<int>(hidden_text_.size());
  el_cursor(editor_, length);
  el_deletestr(editor_, length);
  hidden_ = true;
  // libedit clears the lines it drew, the prompt now being empty too.
  el_wpush(editor_, kRedisplayKey);
  int count = 0;
  el_wgets(editor_, &count);
}

void LineEditor::Show() {
  if (!hidden_) return;
  hidden_ = false;
  if (!hidden_text_.empty()) el_winsertstr(editor_, hidden_text_.c_str());
  el_cursor(editor_, static_cast<int>(hidden_caret_) - static_cast<int>(hidden_text_.size()));
  // Drawn from where the cursor stands, the start of a line.
  el_set(editor_, EL_REFRESH);
}

}  // namespace besedka
