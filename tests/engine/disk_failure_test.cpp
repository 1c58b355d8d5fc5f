// Real disks that refuse, fail part way or fill up under a running dialogue:
// each fault gives its message, leaves the old file byte for byte and no
// temporary file, and once the fault is gone the same dialogue's next turn
// files and learns as usual.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "rich_text/rich_text.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "scripted_random.h"
#include "small_base.h"
#include "temp_folder.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test_support::operator""_w;

constexpr uid_t kNobody = 65534;
// A file size limit that lets a list of a few lines through, but not the
// knowledge file of the tests below.
constexpr long kRoomForAList = 2048;

// What a command did in the dialogue process.
struct Outcome {
  bool completed = false;
  std::string error;
};

// A Dialogue over the real disk in a process of its own, driven one command
// at a time: so that a limit on file sizes or the rights of an ordinary user
// apply to it alone, while the test looks at the files between commands. Its
// random draws are all 0: every reply is line 0 of its list.
class DialogueProcess {
 public:
  // unprivileged: when we are root, the process runs as "nobody", so that
  // file and folder modes bind it; otherwise it runs as we do.
  DialogueProcess(const fs::path& folder, bool unprivileged) {
    int commands[2], answers[2];
    if (::pipe(commands) != 0 || ::pipe(answers) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(commands[1]);
      ::close(answers[0]);
      Serve(folder, unprivileged, commands[0], answers[1]);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    to_ = ::fdopen(commands[1], "w");
    from_ = ::fdopen(answers[0], "r");
    const std::string ready = ReadLine();
    started_ = ready == "ready";
    if (!started_) refusal_ = ready;
  }
  DialogueProcess(const DialogueProcess&) = delete;
  DialogueProcess& operator=(const DialogueProcess&) = delete;
  ~DialogueProcess() {
    if (to_ != nullptr) std::fclose(to_);
    if (from_ != nullptr) std::fclose(from_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  bool started() const { return started_; }
  const std::string& refusal() const { return refusal_; }

  Outcome Say(std::string_view utf8) { return Send('S', Utf8ToCp1251(utf8)); }
  Outcome Exit() { return Send('X', ""); }
  // Files may grow to at most bytes (0: no limit); writing past it fails, as
  // writing to a full disk does.
  void LimitFileSize(long bytes) { Send('L', std::to_string(bytes)); }

 private:
  [[noreturn]] static void Serve(const fs::path& folder, bool unprivileged, int in_fd,
                                 int out_fd) {
    FILE* in = ::fdopen(in_fd, "r");
    FILE* out = ::fdopen(out_fd, "w");
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::fprintf(out, "cannot become nobody\n");
      std::fflush(out);
      ::_exit(0);
    }
    std::fprintf(out, "ready\n");
    std::fflush(out);

    auto files = MakeDiskFileSystem(folder);
    test_support::ScriptedRandom random;
    test_support::FixedDateTime clock;
    Dialogue dialogue(*files, random, clock);
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, in)) > 0) {
      const std::string argument(line + 1, static_cast<std::size_t>(length) - 2);
      Outcome outcome;
      switch (line[0]) {
        case 'S': {
          const SayOutcome said = dialogue.Say(argument);
          outcome = {said.completed, said.error};
          break;
        }
        case 'X': {
          const CommandOutcome exited = dialogue.Exit();
          outcome = {exited.ok(), exited.error};
          break;
        }
        case 'L': {
          const long bytes = std::stol(argument);
          rlimit limit{bytes > 0 ? static_cast<rlim_t>(bytes) : RLIM_INFINITY, RLIM_INFINITY};
          outcome.completed = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
          break;
        }
      }
      std::fprintf(out, "%d%s\n", outcome.completed ? 1 : 0, outcome.error.c_str());
      std::fflush(out);
    }
    ::_exit(0);
  }

  Outcome Send(char command, const std::string& argument) {
    std::fprintf(to_, "%c%s\n", command, argument.c_str());
    std::fflush(to_);
    const std::string answer = ReadLine();
    if (answer.empty()) return {false, "<the dialogue process ended>"};
    return {answer[0] == '1', answer.substr(1)};
  }

  std::string ReadLine() {
    char* line = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = ::getline(&line, &capacity, from_);
    std::string text = length > 0 ? std::string(line, static_cast<std::size_t>(length) - 1) : "";
    std::free(line);
    return text;
  }

  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  bool started_ = false;
  std::string refusal_;
};

// One fault: how to make it and take it away, what the failing command
// reports, and which files it may change before it fails (every other stays
// byte for byte). Each runs after a first turn ("ты кто?", answered with
// line 0 of the question list, "Как дела?"), so that the turn under test
// ("нормально") files its phrase into "Base\W1.Dat" and records it under
// the key КАК ДЕЛА?.
struct Fault {
  const char* what;
  std::function<void(const test_support::TempFolder&, DialogueProcess&)> make, take_away;
  std::string error;
  std::vector<std::string> saved_before = {};  // "W1.Dat": holds the phrase after the failure
  std::vector<std::string> replaced = {};      // not compared: the fault replaced it
  bool exit_command = false;                   // the Exit command fails, not the turn
};

// The message of a save that failed for the system's reason error.
std::string SaveFailed(const char* name, int error) {
  return std::string("Failed to Save Stream (") + name + ": " + std::strerror(error) + ")";
}

const char* const kRewritten[] = {"Words.Dat", "W1.Dat", "W2.Dat", "Log.Tovrel"};

class DiskFailureTest : public ::testing::Test {
 protected:
  DiskFailureTest() {
    Lines words = {"Фразы", "ПРИВЕТ.^Здравствуй.;", "КАК ДЕЛА?^Хорошо.;"};
    // Enough key lines that the knowledge file outgrows a list several times
    // over, so that a file size limit can let a list's save through and stop
    // the knowledge file's.
    for (int i = 10; i < 70; ++i) words.push_back("КЛЮЧ " + std::to_string(i) + ".^Ответ.;");
    test_support::SmallBase({
                                {"Words.Dat", words},
                                {"W1.Dat", {"Как дела?", "А ты как думаешь?"}},
                                {"W2.Dat", {"Понятно.", "Интересно."}},
                                {"Pause.Dat", {"Ну что молчишь?"}},
                                {"Povtor.Dat", {"Ты повторяешься."}},
                                {"BigString.Dat", {"Как длинно."}},
                                {"X.Dat", {"Не ругайся."}},
                                {"Log.Tovrel", {}},
                            })
        .WriteInto(folder_.path());
  }
  ~DiskFailureTest() override {
    if (mounted_) ::umount2(Base().c_str(), MNT_DETACH);
  }

  fs::path Base() const { return folder_ / "Base"; }

  std::string Bytes(const std::string& name) const { return folder_.Read("Base/" + name); }
  Lines FileLines(const std::string& name) const {
    auto files = MakeDiskFileSystem(folder_.path());
    LineStore store(files.get());
    store.LoadFromFile("Base\\" + name);
    return store.Lines();
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const std::string& name : folder_.List("Base")) {
      if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
  }

  // Runs the first turn, makes the fault, runs the failing command, checks
  // what it left, takes the fault away and checks that the command now
  // works.
  void Run(const Fault& fault, bool unprivileged = false) {
    SCOPED_TRACE(fault.what);
    if (unprivileged && ::geteuid() == 0) {
      bool handed_over = ::chown(folder_.path().c_str(), kNobody, kNobody) == 0;
      for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
        handed_over = handed_over && ::lchown(entry.path().c_str(), kNobody, kNobody) == 0;
      }
      if (!handed_over) GTEST_SKIP() << "cannot hand the folder over to nobody";
    }
    DialogueProcess dialogue(folder_.path(), unprivileged);
    if (!dialogue.started()) GTEST_SKIP() << dialogue.refusal();

    const Outcome first = dialogue.Say("ты кто?");
    ASSERT_TRUE(first.completed) << first.error;
    std::map<std::string, std::string> before;
    for (const char* name : kRewritten) before[name] = Bytes(name);

    fault.make(folder_, dialogue);
    const Outcome failed = fault.exit_command ? dialogue.Exit() : dialogue.Say("нормально");
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.error, fault.error);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    fault.take_away(folder_, dialogue);

    for (const char* name : kRewritten) {
      const auto in = [name](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
      };
      if (in(fault.replaced)) continue;
      if (in(fault.saved_before)) {
        EXPECT_EQ(FileLines(name).back(), "Нормально."_w) << name;
      } else {
        EXPECT_TRUE(Bytes(name) == before[name]) << name << " is no longer byte for byte as it was";
      }
    }
    ++faults_survived_;

    // The same dialogue goes on as if nothing had happened.
    if (fault.exit_command) {
      const Outcome exited = dialogue.Exit();
      EXPECT_TRUE(exited.completed) << exited.error;
      EXPECT_EQ(FileLines("Log.Tovrel").back(), std::string(53, '='));
      return;
    }
    const Outcome retried = dialogue.Say("нормально");
    EXPECT_TRUE(retried.completed) << retried.error;
    EXPECT_EQ(retried.error, "");
    EXPECT_EQ(FileLines("W1.Dat").back(), "Нормально."_w);
    const Lines words = FileLines("Words.Dat");
    EXPECT_NE(std::find(words.begin(), words.end(), "НОРМАЛЬНО.^"_w), words.end());
    EXPECT_EQ(words.back(), "КАК ДЕЛА?^Хорошо.;Нормально.;"_w);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }

  static void Chmod(const fs::path& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }

  test_support::TempFolder folder_;
  bool mounted_ = false;
  int faults_survived_ = 0;
};

using Folder = test_support::TempFolder;
using Process = DialogueProcess;

// Faults that any user can make, root included: the program refuses a
// read-only file whoever runs it.
TEST_F(DiskFailureTest, FaultsAnyUserMeets) {
  std::map<std::string, std::string> base;
  for (const std::string& name : folder_.List("Base")) base[name] = Bytes(name);
  const Fault faults[] = {
      {"the target list is read-only",
       [](const Folder& f, Process&) { Chmod(f / "Base/W1.Dat", 0444); },
       [](const Folder& f, Process&) { Chmod(f / "Base/W1.Dat", 0644); },
       "Cannot create file Base\\W1.Dat"},
      {"the knowledge file is read-only",
       [](const Folder& f, Process&) { Chmod(f / "Base/Words.Dat", 0444); },
       [](const Folder& f, Process&) { Chmod(f / "Base/Words.Dat", 0644); },
       "Cannot create file Base\\Words.Dat", {"W1.Dat"}},
      {"a folder stands where the knowledge file should be",
       [](const Folder& f, Process&) {
         fs::rename(f / "Base/Words.Dat", f / "Words.Dat.away");
         fs::create_directories(f / "Base/Words.Dat/inside");
       },
       [](const Folder& f, Process&) {
         fs::remove_all(f / "Base/Words.Dat");
         fs::rename(f / "Words.Dat.away", f / "Base/Words.Dat");
       },
       "Cannot open file Base\\Words.Dat", {}, {"Words.Dat"}},
      {"the list cannot be written past its first bytes",
       [](const Folder&, Process& p) { p.LimitFileSize(64); },
       [](const Folder&, Process& p) { p.LimitFileSize(0); }, SaveFailed("Base\\W1.Dat", EFBIG)},
      {"the list is saved, then the knowledge file cannot be written whole",
       [](const Folder&, Process& p) { p.LimitFileSize(kRoomForAList); },
       [](const Folder&, Process& p) { p.LimitFileSize(0); },
       SaveFailed("Base\\Words.Dat", EFBIG), {"W1.Dat"}},
      {"the log is read-only at Exit",
       [](const Folder& f, Process&) { Chmod(f / "Base/Log.Tovrel", 0444); },
       [](const Folder& f, Process&) { Chmod(f / "Base/Log.Tovrel", 0644); },
       "Cannot create file Base\\Log.Tovrel", {}, {}, true},
  };
  ASSERT_GT(test_support::RichTextOf(FileLines("Words.Dat")).size(), static_cast<size_t>(kRoomForAList))
      << "the knowledge file must outgrow the limit that lets a list through";
  for (const Fault& fault : faults) {
    // Every fault starts from the same base.
    for (const auto& [name, bytes] : base) folder_.Write("Base/" + name, bytes);
    Run(fault);
    if (HasFatalFailure()) return;
  }
  std::cout << faults_survived_ << " faults injected and survived\n";
}

// An error while reading a file that opened: reading the first page of a
// process's own memory, which is never mapped, fails.
TEST_F(DiskFailureTest, ReadThatFailsAfterOpening) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc on this system";
  Run({"the source list fails to read",
       [](const Folder& f, Process&) {
         fs::rename(f / "Base/W2.Dat", f / "W2.Dat.away");
         fs::create_symlink("/proc/self/mem", f / "Base/W2.Dat");
       },
       [](const Folder& f, Process&) {
         fs::remove(f / "Base/W2.Dat");
         fs::rename(f / "W2.Dat.away", f / "Base/W2.Dat");
       },
       "Failed to Load Stream", {}, {"W2.Dat"}});
}

// Modes that root ignores bind the dialogue process as an ordinary user.
TEST_F(DiskFailureTest, AFileWeMayNotRead) {
  Run({"the target list may not be read",
       [](const Folder& f, Process&) { Chmod(f / "Base/W1.Dat", 0); },
       [](const Folder& f, Process&) { Chmod(f / "Base/W1.Dat", 0644); },
       "Cannot open file Base\\W1.Dat"},
      /*unprivileged=*/true);
}

TEST_F(DiskFailureTest, AReadOnlyFolder) {
  Run({"the folder Base is read-only",
       [](const Folder& f, Process&) { Chmod(f / "Base", 0555); },
       [](const Folder& f, Process&) { Chmod(f / "Base", 0755); },
       "Cannot create file Base\\W1.Dat"},
      /*unprivileged=*/true);
}

// A disk that is really full: the folder Base on a file system of 64 KiB,
// filled to the last byte. Needs the right to mount.
TEST_F(DiskFailureTest, NoSpaceLeftOnTheDisk) {
  std::map<std::string, std::string> files;
  for (const std::string& name : folder_.List("Base")) files[name] = Bytes(name);
  if (::mount("tmpfs", Base().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  }
  mounted_ = true;
  for (const auto& [name, bytes] : files) folder_.Write("Base/" + name, bytes);

  Run({"no space left on the disk",
       [](const Folder& f, Process&) {
         std::ofstream filler(f / "Base/filler", std::ios::binary);
         const std::string block(4096, 'f');
         while (filler.write(block.data(), block.size()) && filler.flush()) {
         }
       },
       [](const Folder& f, Process&) { fs::remove(f / "Base/filler"); },
       SaveFailed("Base\\W1.Dat", ENOSPC)});
}

}  // namespace
}  // namespace besedka

#endif  // !_WIN32
