// The line-store tool: cat, count and save of phrase base files.
#include "cli/base_tool.h"

#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string_view>

#include "base/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"

namespace besedka {
namespace {

constexpr char kUsage[] =
    "Usage: besedka-base COMMAND FILE\n"
    "Shows or writes a phrase base file as besedka loads and saves it.\n"
    "\n"
    "  cat FILE    print the lines of FILE as UTF-8, one per line\n"
    "  count FILE  print the number of lines of FILE\n"
    "  save FILE   replace FILE with the UTF-8 lines of standard input, saved\n"
    "              as a Windows-1251 Rich Text document; waits while besedka,\n"
    "              run from the current folder, is in the middle of a turn\n"
    "  --help      show this text\n"
    "\n"
    "FILE is relative to the current folder or absolute; \\ and / both separate\n"
    "folders, and letter case does not matter for names that exist.\n"
    "Exit status: 0 done, 1 a file or the input could not be used, 2 wrong usage.\n";

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

int UsageError(std::ostream& err, const std::string& problem) {
  err << "besedka-base: " << problem << " (see besedka-base --help)\n";
  return 2;
}

// The lines of the input, converted to Windows-1251. A line end is LF or
// CR LF; a last line without one still counts, an empty input has no lines.
// Fails, naming the first such line, when a line is not UTF-8 or holds a
// character that Windows-1251 lacks: saving it would silently put "?" in
// its place.
bool ReadInputLines(std::istream& in, LineStore* store, std::string* problem) {
  std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string_view rest = input;
  if (rest.starts_with(kUtf8ByteOrderMark)) rest.remove_prefix(kUtf8ByteOrderMark.size());
  int number = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    std::string converted = Utf8ToCp1251(line);
    if (Cp1251ToUtf8(converted) != line) {
      *problem = "line " + std::to_string(number) +
                 " of the input is not UTF-8 text that Windows-1251 can hold";
      return false;
    }
    store->Add(converted);
  }
  return true;
}

}  // namespace

int RunBaseTool(const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err, FileSystem& files) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.empty()) return UsageError(err, "a command is missing");
  const std::string& command = args[0];
  if (command != "cat" && command != "count" && command != "save") {
    return UsageError(err, "unknown command '" + command + "'");
  }
  if (args.size() != 2) {
    return UsageError(err, "'" + command + "' takes exactly one FILE");
  }
  const std::string& name = args[1];

  LineStore store(&files);
  try {
    if (command == "save") {
      std::string problem;
      if (!ReadInputLines(in, &store, &problem)) {
        err << "besedka-base: " << problem << "; " << name << " is unchanged\n";
        return 1;
      }
      // A running program holds the base lock through each turn, between
      // loading a file and saving it back; saving in between would be lost.
      const std::unique_ptr<BaseLock> lock = files.LockBase();
      store.SaveToFile(name);
      return 0;
    }
    if (command == "count") {
      // Counted as read: the lines themselves are not needed.
      out << CountFileLines(files, name) << "\n";
    } else {
      store.LoadFromFile(name);
    }
  } catch (const StoreError& error) {
    err << "besedka-base: " << error.what() << "\n";
    return 1;
  }

  if (command == "cat") {
    for (const std::string& line : store.Lines()) out << Cp1251ToUtf8(line) << "\n";
  }
  out.flush();
  if (!out) {
    err << "besedka-base: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace besedka
