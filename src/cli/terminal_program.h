// The program besedka-term: its command line, the phrase base in the working
// folder, and the session on the standard streams.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace besedka {

// Runs besedka-term with args, the words after the program's name, and
// returns its exit status (see TerminalUsage). idle_second is how long a
// second of the idle timer lasts: a second, but for tests that need the
// idle remarks sooner than a minute or so.
int RunTerminalProgram(const std::vector<std::string>& args,
                       std::chrono::milliseconds idle_second = std::chrono::seconds(1));

}  // namespace besedka
