// The order of the calls that make a replacement durable, on the real disk:
// besedka-base saves a file with a recorder loaded into it (LD_PRELOAD,
// sync_recorder_posix.cpp), and the record shows the new content written
// and synced to the disk before the rename puts it in place, and the folder
// synced after the rename. A crash at any moment then leaves the old file
// or the new one, never an empty one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/temporary_names.h"
#include "temp_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// Runs besedka-base with args in folder, input on its standard input and
// the recorder loaded, recording what happens under folder/Base into log;
// gives its exit status.
int RunRecorded(const fs::path& folder, const std::vector<std::string>& args,
                const std::string& input, const fs::path& log) {
  const fs::path input_file = folder / "input.txt";
  std::ofstream(input_file, std::ios::binary) << input;
  const std::string base = fs::canonical(folder / "Base").string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(input_file.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("LD_PRELOAD", BESEDKA_SYNC_RECORDER, 1);
    ::setenv("BESEDKA_SYNC_FOLDER", base.c_str(), 1);
    ::setenv("BESEDKA_SYNC_LOG", log.c_str(), 1);
    // Under AddressSanitizer its runtime need not come first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options =
        std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
    std::vector<char*> argv;
    std::string program = BESEDKA_BASE_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> LinesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first line from `from` that is text, or -1.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<std::size_t>(i)] == text) return i;
  }
  return -1;
}

int FindLast(const std::vector<std::string>& lines, const std::string& text) {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    if (lines[static_cast<std::size_t>(i)] == text) return i;
  }
  return -1;
}

TEST(SyncOrderTest, TheContentIsOnTheDiskBeforeTheRenameAndTheRenameAfterIt) {
  TempFolder folder;
  folder.Write("Base/Words.Dat", "old\r\n");
  const fs::path log = folder.path() / "sync.log";
  ASSERT_EQ(RunRecorded(folder.path(), {"save", "Base/Words.Dat"}, "новая строка\n", log), 0);
  const std::vector<std::string> calls = LinesOf(log);
  std::ostringstream shown;
  for (const std::string& call : calls) shown << "\n  " << call;
  SCOPED_TRACE("the calls:" + shown.str());

  // The one rename: a temporary file of ours over the target.
  const std::string base = fs::canonical(folder.path() / "Base").string();
  int rename = -1;
  std::string temporary;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    const std::string& call = calls[static_cast<std::size_t>(i)];
    const std::string target = " " + base + "/Words.Dat";
    if (call.starts_with("rename ") && call.ends_with(target)) {
      ASSERT_EQ(rename, -1) << "renamed twice";
      rename = i;
      temporary = call.substr(7, call.size() - 7 - target.size());
    }
  }
  ASSERT_GE(rename, 0) << "no rename over the target";
  ASSERT_TRUE(temporary.starts_with(base + "/"));
  EXPECT_TRUE(IsTemporaryName(temporary.substr(base.size() + 1))) << temporary;

  // Written, synced, closed, then renamed; nothing written after the sync.
  const int first_write = Find(calls, "write " + temporary);
  const int last_write = FindLast(calls, "write " + temporary);
  const int sync = Find(calls, "fsync " + temporary);
  const int close = Find(calls, "close " + temporary, sync < 0 ? 0 : sync);
  ASSERT_GE(first_write, 0) << "the content was never written";
  ASSERT_GE(sync, 0) << "the temporary file was not synced under its own name, before the rename";
  EXPECT_LT(last_write, sync) << "written after its sync";
  EXPECT_LT(sync, rename) << "synced after the rename";
  EXPECT_GT(close, sync);
  EXPECT_LT(close, rename) << "closed after the rename";
  // The rename itself made durable: the folder synced after it.
  EXPECT_GT(Find(calls, "fsync " + base, rename), rename) << "the folder is not synced after the rename";

  EXPECT_NE(folder.Read("Base/Words.Dat"), "old\r\n");
}

}  // namespace
}  // namespace besedka
