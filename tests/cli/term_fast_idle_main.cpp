// besedka-term whose idle second lasts as many milliseconds as its first
// argument says, for the tests that drive it on a pseudo-terminal: the idle
// remark comes after 60 to 90 of those seconds, not after a minute or so.
// The other arguments are besedka-term's own.
#include <chrono>
#include <string>
#include <vector>

#include "cli/terminal_program.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::chrono::milliseconds second(std::stoi(argv[1]));
  return besedka::RunTerminalProgram(std::vector<std::string>(argv + 2, argv + argc), second);
}
