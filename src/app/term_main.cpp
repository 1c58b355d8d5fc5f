// besedka-term: the chat companion on a text terminal, working on the phrase
// base in the current folder.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_system.h"
#include "app/memory_reuse.h"
#include "cli/console.h"
#include "cli/terminal_session.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"

int main(int argc, char** argv) {
  besedka::SetUpStandardStreams();
  besedka::KeepFreedMemoryForReuse();
  const std::vector<std::string> args = besedka::CommandLineArguments(argc, argv);
  if (!args.empty()) {
    const std::string& arg = args.front();
    if (args.size() == 1 && (arg == "--help" || arg == "-h")) {
      std::cout << besedka::TerminalUsage();
      return 0;
    }
    std::cerr << "besedka-term: лишний аргумент: " << arg
              << "\nСм. besedka-term --help\n";
    return 2;
  }

  std::error_code error;
  const std::filesystem::path working_dir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "besedka-term: не найти текущую папку: " << error.message() << "\n";
    return 1;
  }
  auto files = besedka::MakeDiskFileSystem(working_dir);
  auto random = besedka::MakeClockRandomSource();
  auto clock = besedka::MakeSystemDateTimeSource();
  besedka::Dialogue dialogue(*files, *random, *clock);

  besedka::TerminalSession session(dialogue, std::cout, std::cerr,
                                   besedka::StandardOutputTakesColour());
  session.Start();
  return besedka::RunTerminalSession(session, fileno(stdin));
}
