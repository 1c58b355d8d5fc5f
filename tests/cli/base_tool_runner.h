// Test helper: runs one command of besedka-base in the test's process and
// keeps what it printed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/base_edit.h"
#include "cli/base_tool.h"

namespace besedka::test_support {

struct ToolResult {
  int code;
  std::string out;
  std::string err;
};

// The command args on the file system files, with input as standard input
// and edit as the editor and temporary folder of edit.
inline ToolResult RunTool(FileSystem& files, const std::vector<std::string>& args,
                          const std::string& input = "", const EditSettings& edit = {}) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunBaseTool(args, in, out, err, files, edit);
  return {code, out.str(), err.str()};
}

#ifndef _WIN32
// The built program besedka-base, or the empty path when it is not built.
inline std::filesystem::path BuiltBaseTool() {
  const std::filesystem::path program =
      std::filesystem::path(BESEDKA_BINARY_DIR) / "src/app/besedka-base";
  return std::filesystem::exists(program) ? program : std::filesystem::path();
}

// What a shell command line prints on its standard output.
inline std::string ShellOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string output;
  char buffer[256];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}
#endif  // !_WIN32

}  // namespace besedka::test_support
