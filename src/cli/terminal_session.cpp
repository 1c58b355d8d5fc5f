// The terminal front end's session: typed lines become Say commands and menu
// commands, and the chat view's new lines are printed as they come.
#include "cli/terminal_session.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "text/cp1251.h"
#include "text/text_encodings.h"
#include "engine/chat_view.h"
#include "window/input_line.h"

namespace besedka {
namespace {

constexpr char kRed[] = "\x1b[31m";
constexpr char kPlain[] = "\x1b[0m";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// Text from the phrase base shown on a terminal: control characters could
// steer the terminal, so they are shown as "?". Pipes get the text as it is.
std::string ForTerminal(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      shown += '?';
    } else if (byte == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      shown += '?';  // a C1 control, U+0080 to U+009F
      ++i;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

bool IsLatinLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

std::u32string_view WithoutEndBlanks(std::u32string_view text) {
  while (text.starts_with(U' ')) text.remove_prefix(1);
  while (text.ends_with(U' ')) text.remove_suffix(1);
  return text;
}

// A command is "/" and a word of Latin letters, blanks around it allowed:
// "/new", "/Exit ", "/nosuch". Phrases that start with "/" otherwise, or
// with a smiley, are said: "/ ну", ":-/", "/(^_^)/", "/привет".
bool IsCommandLine(std::u32string_view line) {
  line = WithoutEndBlanks(line);
  return line.size() >= 2 && line[0] == U'/' && IsLatinLetter(line[1]);
}

// Whether a command typed is the command named, in any letter case.
bool SameLatinWord(std::u32string_view typed, std::u32string_view command) {
  const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
  return std::equal(typed.begin(), typed.end(), command.begin(), command.end(),
                    [&](char32_t a, char32_t b) { return lower(a) == lower(b); });
}

}  // namespace

TerminalSession::TerminalSession(Dialogue& dialogue, std::ostream& out,
                                 std::ostream& err, bool colour)
    : out_(out), err_(err), colour_(colour),
      model_(dialogue, *this) {}

void TerminalSession::Start() {
  model_.OnCreated();
  model_.OnLoadingTick();
  started_ = true;
  if (!model_.Loaded()) return;
  // The status bar, left to right.
  Print(out_, Cp1251ToUtf8(model_.StatusText(StatusPanel::kLoading)) + "\n" +
                  Cp1251ToUtf8(model_.StatusText(StatusPanel::kLearnedCount)) + "\n");
}

void TerminalSession::SetStatus(StatusPanel, std::string_view text) {
  if (started_) Print(err_, Cp1251ToUtf8(text) + "\n");
}

void TerminalSession::HandleLine(std::string_view utf8_line) {
  if (finished_) return;
  if (!utf8_line.empty() && utf8_line.back() == '\r') utf8_line.remove_suffix(1);
  std::u32string typed = Utf8CodePoints(utf8_line);
  // "//" says a phrase that starts with "/".
  const bool escaped = typed.starts_with(U"//");
  if (escaped) typed.erase(0, 1);
  // The line goes into the input line as a paste into an empty one would,
  // held to the input line's rules as the windows hold their edits.
  const std::u32string line = FitInputEdit<char32_t>(U"", typed, typed.size()).text;
  if (!escaped && IsCommandLine(line)) {
    RunCommand(line);
    return;
  }
  model_.OnInputChanged(CodePointsToCp1251(line));
  model_.OnSay();
  // No window to drift: the farewell's steps follow each other at once.
  while (model_.FarewellRunning() && !finished_) model_.OnFarewellTick();
}

void TerminalSession::RunCommand(std::u32string_view line) {
  const std::u32string_view command = WithoutEndBlanks(line);
  if (SameLatinWord(command, U"/new")) {
    model_.OnNewDialogue();
  } else if (SameLatinWord(command, U"/exit")) {
    model_.OnExit();
  } else if (SameLatinWord(command, U"/help")) {
    Print(out_, TerminalCommandsHelp());
  } else {
    const std::string typed = Cp1251ToUtf8(CodePointsToCp1251(command));
    Print(err_, "Неизвестная команда «" + typed + "». Команды: /help. Сказать это фразой: «/" +
                    typed + "».\n");
  }
}

void TerminalSession::Print(std::ostream& stream, std::string_view text) {
  if (before_output_) before_output_();
  stream << text;
  stream.flush();
}

int TerminalSession::ExitStatus() const { return model_.Loaded() ? 0 : kBaseNotLoaded; }

void TerminalSession::Tick() {
  if (finished_) return;
  model_.OnSecond();
}

void TerminalSession::AppendChatLine(std::string_view text, Speaker speaker,
                                     bool /*first_line*/) {
  const std::string utf8 = Cp1251ToUtf8(text);
  if (!colour_) {
    Print(out_, utf8 + "\n");
  } else if (speaker == Speaker::kProgram) {
    Print(out_, kRed + ForTerminal(utf8) + kPlain + "\n");
  } else {
    Print(out_, ForTerminal(utf8) + "\n");
  }
}

void TerminalSession::ClearChat() {
  if (!colour_) return;
  Print(out_, kClearScreen);
}

void TerminalSession::ShowError(std::string_view message) {
  Print(err_, Cp1251ToUtf8(message) + "\n");
}

std::string TerminalCommandsHelp() {
  return "Команды:\n"
         "  /new   Новый диалог: очистить беседу (выученное остаётся)\n"
         "  /exit  Выход: дописать беседу в журнал Base\\Log.Tovrel и закончить\n"
         "  /help  этот список\n"
         "Команда — это «/» и слово латинскими буквами. Любая другая строка —\n"
         "ваша фраза; Enter говорит её. Фразу, которая начинается с «/»,\n"
         "начните с «//»: «//me» говорит «/me».\n";
}

// The keys that end the input on a terminal of this system.
#ifdef _WIN32
constexpr char kEndOfInputKeys[] = "Ctrl+Z, затем Enter";
#else
constexpr char kEndOfInputKeys[] = "Ctrl+D";
#endif

std::string TerminalUsage() {
  std::string usage =
      "Использование: besedka-term [--help]\n"
      "\n"
      "Собеседник, говорящий по-русски, в терминале. Отвечает и учится по\n"
      "файлам папки Base в текущей папке (текст в кодировке Windows-1251);\n"
      "в терминале текст в UTF-8.\n"
      "\n"
      "Каждая строка ввода — фраза; Enter говорит её, как кнопка «Сказать».\n"
      "Печатается фраза, как её показывает беседа, и ответ. Строка держится\n"
      "правил строки ввода окна: табуляция становится пробелом, другие\n"
      "управляющие знаки пропадают, остаются первые 255 знаков; пустая\n"
      "строка ничего не делает. После минуты-полутора молчания программа\n"
      "заговаривает сама.\n"
      "\n"
      "В терминале строку можно править (стрелки, Home, End, Backspace),\n"
      "а стрелки вверх и вниз возвращают строки, сказанные в этой беседе.\n"
      "Что программа скажет, пока строка набрана наполовину, встаёт над\n"
      "строкой, а набранное остаётся.\n"
      "\n"
      "Прощание (например, «пока») или /exit дописывает беседу в журнал\n"
      "Base\\Log.Tovrel (он должен уже существовать) и завершает программу.\n"
      "Конец ввода (";
  usage += kEndOfInputKeys;
  usage +=
      ") завершает её без записи в журнал.\n"
      "Ошибки печатаются в поток ошибок, и беседа продолжается.\n"
      "\n"
      "Код завершения: 0, когда база загружена (как бы ни закончилась беседа);\n"
      "1, когда базу загрузить не удалось (нет файла Base\\Words.Dat или его\n"
      "не прочесть); 2 при неверных аргументах.\n"
      "\n";
  return usage + TerminalCommandsHelp();
}

}  // namespace besedka
