// Standard input on Windows as UTF-8, read piece by piece (Windows only).
#pragma once

#include <windows.h>

#include <string>

namespace besedka {

// Reads a console in UTF-16 with ReadConsoleW and gives it as UTF-8; reads
// anything else (a pipe, a file) byte for byte.
class ConsoleInput {
 public:
  explicit ConsoleInput(HANDLE handle);

  // Waits for the next piece of input and appends it to *utf8 (a console
  // gives a typed line at a time, CR LF at its end). False at the end of the
  // input, when reading fails, and on a console for a line that starts with
  // Ctrl+Z, the console's end of input; *utf8 then holds what came before.
  bool Read(std::string* utf8);

 private:
  HANDLE handle_;
  bool console_;
  // The first half of a surrogate pair whose second half is still to come.
  wchar_t high_surrogate_ = 0;
  // Whether the console's next piece starts a line.
  bool at_line_start_ = true;
};

}  // namespace besedka
