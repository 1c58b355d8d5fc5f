// besedka-term: the chat companion on a text terminal, working on the phrase
// base in the current folder.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#define BESEDKA_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define BESEDKA_ISATTY(fd) isatty(fd)
#endif

#include "base/file_system.h"
#include "base/memory_reuse.h"
#include "cli/terminal_session.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"

int main(int argc, char** argv) {
  besedka::KeepFreedMemoryForReuse();
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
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

  const bool terminal = BESEDKA_ISATTY(fileno(stdout)) != 0;
  besedka::TerminalSession session(dialogue, std::cout, std::cerr, terminal);
  session.Start();
  return besedka::RunTerminalSession(session, fileno(stdin));
}
