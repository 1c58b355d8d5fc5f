// The program besedka-bot: its command line, the settings, the base, and
// the service in the foreground until SIGTERM or SIGINT.
#pragma once

#include <string>
#include <vector>

namespace besedka {

// Runs besedka-bot with args, the words after the program's name; returns
// its exit status: 0, or 1 when something is wrong (said on standard error)
// or Telegram refused the token; 2 for a wrong command line.
int RunBotProgram(const std::vector<std::string>& args);

}  // namespace besedka
