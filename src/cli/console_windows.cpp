// The standard streams and the command line on Windows: UTF-16 on a
// console, UTF-8 bytes unchanged on pipes and files.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "text/wide_text.h"
#include "cli/console.h"
#include "cli/console_input_windows.h"

namespace besedka {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The length of the longest start of text that ends with a whole UTF-8
// sequence: what may be converted now, the rest waiting for its bytes.
std::size_t WholeSequencesLength(std::string_view text) {
  // The last sequence starts at most three bytes before the end.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();  // malformed: converted as it is
}

// Writes UTF-8 to a console as UTF-16, or the bytes as they are to anything
// else.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(HANDLE handle) : handle_(handle), console_(IsConsole(handle)) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return console_ ? WriteToConsole(bytes) : WriteBytes(bytes);
  }

  bool WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool WriteToConsole(std::string_view bytes) {
    // A character cut between two flushes waits for its other bytes.
    incomplete_ += bytes;
    const std::size_t whole = WholeSequencesLength(incomplete_);
    const std::wstring wide = Utf8ToWide(std::string_view(incomplete_).substr(0, whole));
    incomplete_.erase(0, whole);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, rest.data(), static_cast<DWORD>(rest.size()), &written,
                         nullptr) ||
          written == 0) {
        return false;
      }
      rest.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_;
  std::string incomplete_;
  char buffer_[4096];
};

// Reads standard input as UTF-8 through ConsoleInput.
class InputBuffer : public std::streambuf {
 public:
  explicit InputBuffer(HANDLE handle) : input_(handle) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    text_.clear();
    while (text_.empty() && !ended_) ended_ = !input_.Read(&text_);
    if (text_.empty()) return traits_type::eof();
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  ConsoleInput input_;
  std::string text_;
  bool ended_ = false;
};

}  // namespace

ConsoleInput::ConsoleInput(HANDLE handle) : handle_(handle), console_(IsConsole(handle)) {}

bool ConsoleInput::Read(std::string* utf8) {
  if (!console_) {
    char bytes[4096];
    DWORD got = 0;
    // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: its end.
    if (!ReadFile(handle_, bytes, sizeof bytes, &got, nullptr) || got == 0) return false;
    utf8->append(bytes, got);
    return true;
  }
  wchar_t units[4096];
  DWORD got = 0;
  const std::size_t kept = high_surrogate_ != 0 ? 1 : 0;
  if (kept) units[0] = high_surrogate_;
  if (!ReadConsoleW(handle_, units + kept, static_cast<DWORD>(std::size(units) - kept), &got,
                    nullptr)) {
    return false;
  }
  if (got == 0) return false;
  std::size_t count = kept + got;
  // Ctrl+Z at the start of a line ends the input, as the console's own
  // programs take it.
  if (at_line_start_ && units[0] == 0x1A) return false;
  at_line_start_ = units[count - 1] == L'\n';
  high_surrogate_ = 0;
  if (units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
    high_surrogate_ = units[--count];
  }
  *utf8 += WideToUtf8(std::wstring_view(units, count));
  return true;
}

void SetUpStandardStreams() {
  // Never destroyed: the streams flush into them until the very end.
  static auto* in = new InputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  static auto* out = new OutputBuffer(GetStdHandle(STD_OUTPUT_HANDLE));
  static auto* err = new OutputBuffer(GetStdHandle(STD_ERROR_HANDLE));
  std::cin.rdbuf(in);
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
}

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(words[i]));
  LocalFree(words);
  return arguments;
}

bool StandardOutputTakesColour() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!IsConsole(out) || !GetConsoleMode(out, &mode)) return false;
  return SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace besedka
