// besedka-base: the line-store tool's entry point on the real disk.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

#include "base/file_system.h"
#include "cli/base_tool.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes pass through unchanged: no CR added to or taken from line ends.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code error;
  std::filesystem::path working_dir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "besedka-base: cannot find the current folder: " << error.message()
              << "\n";
    return 1;
  }
  auto files = besedka::MakeDiskFileSystem(working_dir);
  return besedka::RunBaseTool(args, std::cin, std::cout, std::cerr, *files);
}
