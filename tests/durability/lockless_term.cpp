// besedka-term without the phrase base lock: the same session over the same
// disk file system, except that LockBase gives nothing. Only for showing that
// the two-program stress test catches a turn that runs unlocked:
//   BESEDKA_STRESS_WITHOUT_LOCK=1 ctest -R Concurrent
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "base/file_system.h"
#include "cli/console.h"
#include "cli/terminal_session.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "log/date_time_source.h"

namespace {

class LocklessFileSystem : public besedka::FileSystemWrapper {
 public:
  explicit LocklessFileSystem(std::unique_ptr<besedka::FileSystem> disk)
      : FileSystemWrapper(*disk), disk_(std::move(disk)) {}

  std::unique_ptr<besedka::BaseLock> LockBase() override { return nullptr; }

 private:
  std::unique_ptr<besedka::FileSystem> disk_;
};

}  // namespace

int main() {
  besedka::SetUpStandardStreams();
  LocklessFileSystem files(besedka::MakeDiskFileSystem(std::filesystem::current_path()));
  auto random = besedka::MakeClockRandomSource();
  auto clock = besedka::MakeSystemDateTimeSource();
  besedka::Dialogue dialogue(files, *random, *clock);
  besedka::TerminalSession session(dialogue, std::cout, std::cerr, /*colour=*/false);
  session.Start();
  return besedka::RunTerminalSession(session, fileno(stdin));
}
