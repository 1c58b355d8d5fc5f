// The standard streams and the command line on POSIX systems: bytes as they
// are, UTF-8 by the terminal's own setting.
#include <unistd.h>

#include "cli/console.h"

namespace besedka {

void SetUpStandardStreams() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool StandardOutputTakesColour() { return ::isatty(STDOUT_FILENO) != 0; }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace besedka
