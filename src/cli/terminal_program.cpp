// besedka-term's program, on the real disk, clock and standard streams.
#include "cli/terminal_program.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/file_system.h"
#include "base/journaled_base.h"
#include "cli/console.h"
#include "cli/terminal_session.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"

namespace besedka {

int RunTerminalProgram(const std::vector<std::string>& args,
                       std::chrono::milliseconds idle_second) {
  if (!args.empty()) {
    const std::string& arg = args.front();
    if (args.size() == 1 && (arg == "--help" || arg == "-h")) {
      std::cout << TerminalUsage();
      return 0;
    }
    std::cerr << "besedka-term: лишний аргумент: " << arg << "\nСм. besedka-term --help\n";
    return 2;
  }

  std::error_code error;
  const std::filesystem::path working_dir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "besedka-term: не найти текущую папку: " << error.message() << "\n";
    return 1;
  }
  // Kept with the journal of learning turns, folded into the files when the
  // session ends.
  JournaledBase base(MakeDiskFileSystem(working_dir));
  auto random = MakeClockRandomSource();
  auto clock = MakeSystemDateTimeSource();
  Dialogue dialogue(base.files(), *random, *clock);

  TerminalSession session(dialogue, std::cout, std::cerr, StandardOutputTakesColour());
  session.Start();
  return RunTerminalSession(session, fileno(stdin), idle_second);
}

}  // namespace besedka
