// The terminal front end's session: typed lines become Say commands and menu
// commands, and the chat view's new lines are printed as they come.
#include "cli/terminal_session.h"

#include <ostream>
#include <string>

#include "base/cp1251.h"
#include "engine/chat_view.h"
#include "engine/dialogue.h"

namespace besedka {
namespace {

// The input line holds at most this many characters.
constexpr std::size_t kInputLimit = 255;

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

}  // namespace

TerminalSession::TerminalSession(Dialogue& dialogue, std::ostream& out,
                                 std::ostream& err, bool colour)
    : dialogue_(dialogue), out_(out), err_(err), colour_(colour) {}

void TerminalSession::Start() {
  const CommandOutcome created = dialogue_.LoadKnowledge();
  if (!created.ok()) PrintError(created.error);
  const LoadOutcome loaded = dialogue_.CountLearnedPhrases();
  if (!loaded.ok()) {
    PrintError(loaded.error);
    return;
  }
  out_ << "Загрузка окончена\n"
       << "Загружено фраз выученных программой: " << loaded.learned << "\n";
  out_.flush();
}

void TerminalSession::HandleLine(std::string_view utf8_line) {
  if (finished_) return;
  if (!utf8_line.empty() && utf8_line.back() == '\r') utf8_line.remove_suffix(1);
  if (utf8_line == "/new") {
    NewDialogue();
  } else if (utf8_line == "/exit") {
    Exit();
  } else if (utf8_line == "/help") {
    out_ << TerminalCommandsHelp();
    out_.flush();
  } else {
    Say(utf8_line);
  }
}

void TerminalSession::Tick() {
  if (finished_) return;
  const IdleOutcome outcome = dialogue_.IdleTick();
  PrintNewChatLines();
  if (outcome.remarked) idle_error_.clear();
  if (!outcome.error.empty()) {
    if (outcome.error != idle_error_) PrintError(outcome.error);
    idle_error_ = outcome.error;
  }
}

void TerminalSession::Say(std::string_view utf8_line) {
  // One Windows-1251 byte per character, so the cut counts characters.
  std::string line = Utf8ToCp1251(utf8_line);
  if (line.size() > kInputLimit) line.resize(kInputLimit);
  const SayOutcome outcome = dialogue_.Say(line);
  PrintNewChatLines();
  if (!outcome.error.empty()) PrintError(outcome.error);
  if (outcome.completed) idle_error_.clear();
  if (outcome.farewell) Exit();
}

void TerminalSession::Exit() {
  const CommandOutcome outcome = dialogue_.Exit();
  if (outcome.ok()) {
    finished_ = true;
  } else {
    PrintError(outcome.error);
  }
}

void TerminalSession::NewDialogue() {
  dialogue_.NewDialogue();
  printed_lines_ = 0;
  if (colour_) {
    out_ << kClearScreen;
    out_.flush();
  }
}

void TerminalSession::PrintNewChatLines() {
  const ChatView& chat = dialogue_.Chat();
  if (chat.Count() < printed_lines_) printed_lines_ = 0;  // emptied meanwhile
  for (int i = printed_lines_; i < chat.Count(); ++i) {
    const ChatLine& line = chat.Lines()[static_cast<std::size_t>(i)];
    const std::string text = Cp1251ToUtf8(line.text);
    if (!colour_) {
      out_ << text << "\n";
    } else if (line.colour == LineColour::kReply) {
      out_ << kRed << ForTerminal(text) << kPlain << "\n";
    } else {
      out_ << ForTerminal(text) << "\n";
    }
  }
  printed_lines_ = chat.Count();
  out_.flush();
}

void TerminalSession::PrintError(const std::string& message) {
  err_ << Cp1251ToUtf8(message) << "\n";
  err_.flush();
}

std::string TerminalCommandsHelp() {
  return "Команды:\n"
         "  /new   Новый диалог: очистить беседу (выученное остаётся)\n"
         "  /exit  Выход: дописать беседу в журнал Base\\Log.Tovrel и закончить\n"
         "  /help  этот список\n"
         "Любая другая строка — ваша фраза; Enter говорит её.\n";
}

std::string TerminalUsage() {
  return "Использование: besedka-term [--help]\n"
         "\n"
         "Собеседник, говорящий по-русски, в терминале. Отвечает и учится по\n"
         "файлам папки Base в текущей папке (текст в кодировке Windows-1251);\n"
         "в терминале текст в UTF-8.\n"
         "\n"
         "Каждая строка ввода — фраза; Enter говорит её, как кнопка «Сказать».\n"
         "Печатается фраза, как её показывает беседа, и ответ. Пустая строка\n"
         "ничего не делает; в строке остаются первые 255 знаков. После минуты-\n"
         "полутора молчания программа заговаривает сама.\n"
         "\n"
         "Прощание (например, «пока») или /exit дописывает беседу в журнал\n"
         "Base\\Log.Tovrel (он должен уже существовать) и завершает программу.\n"
         "Конец ввода (Ctrl+D) завершает её без записи в журнал. Ошибки\n"
         "печатаются в поток ошибок, и беседа продолжается.\n"
         "\n" +
         TerminalCommandsHelp();
}

}  // namespace besedka
