// besedka-base: the line-store tool's entry point on the real disk.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_system.h"
#include "base/journaled_file_system.h"
#include "cli/base_tool.h"
#include "cli/console.h"

int main(int argc, char** argv) {
  // On Windows the bytes of pipes and files pass through unchanged: no CR
  // added to or taken from line ends.
  besedka::SetUpStandardStreams();
  const std::vector<std::string> args = besedka::CommandLineArguments(argc, argv);
  std::error_code error;
  std::filesystem::path working_dir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "besedka-base: cannot find the current folder: " << error.message()
              << "\n";
    return 1;
  }
  auto disk = besedka::MakeDiskFileSystem(working_dir);
  // Files are shown with the journal's turns; save, edit and learn fold it
  // first.
  besedka::JournaledFileSystem files(*disk);
  return besedka::RunBaseTool(args, std::cin, std::cout, std::cerr, files);
}
