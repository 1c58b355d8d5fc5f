// Running besedka-starter-base: the one beside this program, else the one on PATH.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "bot/starter_base.h"

namespace besedka {
namespace {

// Makes sure a base folder has its Base by running a helper program in a child process and waiting
// for it. The child's exit status alone decides the outcome, with 127 reserved for a helper that
// couldn't be run.
constexpr char kHelper[] = "besedka-starter-base";

}  // namespace

bool GiveStarterBase(const std::filesystem::path& folder, std::string& problem) {
  std::error_code error;
  // symlink_status doesn't follow links, so even a dangling link named Base counts as present.
  if (std::filesystem::exists(std::filesystem::symlink_status(folder / "Base", error))) return true;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside = self.parent_path() / kHelper;
  // error now holds the result of read_symlink, which cleared or replaced the earlier one.
  const bool found_beside = !error && access(beside.c_str(), X_OK) == 0;
  const std::string folder_text = folder.string();
  const pid_t child = fork();
  if (child < 0) {
    problem = std::string("cannot start ") + kHelper + ": " + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    if (found_beside) {
      execl(beside.c_str(), kHelper, folder_text.c_str(), static_cast<char*>(nullptr));
    } else {
      execlp(kHelper, kHelper, folder_text.c_str(), static_cast<char*>(nullptr));
    }
    // Reached only if exec failed. _exit avoids flushing the parent's copied buffers a second
    // time.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  problem = WIFEXITED(status) && WEXITSTATUS(status) == 127
                ? std::string("no Base in ") + folder_text + ", and no " + kHelper +
                      " to make it from the starter base"
                : std::string("no Base in ") + folder_text + ": " + kHelper + " could not make one";
  return false;
}

}  // namespace besedka
