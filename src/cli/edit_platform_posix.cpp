// besedka-base edit on POSIX systems: the editor runs through /bin/sh.
#include "cli/edit_platform.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace besedka {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool FoundInPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const size_t end = folders.find(':');
    std::string folder(folders.substr(0, end));
    // An empty entry of PATH means the current folder.
    if (folder.empty()) folder = ".";
    if (IsExecutableFile(folder + "/" + std::string(program))) return true;
    if (end == std::string_view::npos) return false;
    folders.remove_prefix(end + 1);
  }
}

// Sets a signal's action for as long as it exists, then puts the old back.
class SignalAction {
 public:
  SignalAction(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, &old_);
  }
  ~SignalAction() { ::sigaction(signal_, &old_, nullptr); }
  SignalAction(const SignalAction&) = delete;
  SignalAction& operator=(const SignalAction&) = delete;

 private:
  int signal_;
  struct sigaction old_;
};

}  // namespace

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string DefaultEditorCommand() {
  for (const char* editor : {"editor", "nano", "vi"}) {
    if (FoundInPath(editor)) return editor;
  }
  return "";
}

EditCopyLayout PlatformEditCopyLayout() { return {"", "\n"}; }

std::filesystem::path MakePrivateFolder(const std::filesystem::path& parent,
                                        std::string* problem) {
  std::string pattern = (parent / "besedka-edit-XXXXXX").string();
  // mkdtemp makes the folder with permissions 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    *problem = "cannot make a folder in " + parent.string() + ": " + std::strerror(errno);
    return {};
  }
  return pattern;
}

EditorOutcome RunEditor(const std::string& command, const std::filesystem::path& file) {
  // The shell splits the command as the person would expect; the file
  // arrives as "$1", so its path is never read as shell text.
  const std::string script = command + " \"$1\"";
  const std::string file_name = file.string();
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(script.c_str()), const_cast<char*>("sh"),
                        const_cast<char*>(file_name.c_str()), nullptr};

  // As system() does: Ctrl-C and Ctrl-\ reach the editor, which decides
  // what they mean, while this process waits for it undisturbed.
  SignalAction ignore_interrupt(SIGINT, SIG_IGN);
  SignalAction ignore_quit(SIGQUIT, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    return {false, "could not be started (" + std::string(std::strerror(spawned)) + ")"};
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return {false, "could not be waited for (" + std::string(std::strerror(errno)) + ")"};
    }
  }
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return {true, ""};
    // The shell's own status for a command it cannot find or run.
    if (code == 127 || code == 126) {
      return {false, "could not be started (the shell gave status " + std::to_string(code) + ")"};
    }
    return {false, "ended with status " + std::to_string(code)};
  }
  if (WIFSIGNALED(status)) {
    return {false, "was ended by signal " + std::to_string(WTERMSIG(status))};
  }
  return {false, "ended abnormally"};
}

}  // namespace besedka
