// A child process on Windows: CreateProcessW with pipes on its standard
// handles, a thread collecting each of its outputs, TerminateProcess.
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "text/wide_text.h"
#include "child_process.h"

namespace besedka::test_support {
namespace {

// The exit status TerminateProcess gives the child, told apart by Kill.
constexpr UINT kKilledStatus = 0xDEAD;

// A pipe whose parent's end is not inherited; the child's end is, for
// CreateProcessW only, and closed in the parent once the child has it.
void MakePipe(HANDLE* read_end, HANDLE* write_end, bool child_reads) {
  if (!CreatePipe(read_end, write_end, nullptr, 1 << 20)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(child_reads ? *read_end : *write_end, HANDLE_FLAG_INHERIT,
                       HANDLE_FLAG_INHERIT);
}

}  // namespace

struct ChildProcess::Pipes {
  PROCESS_INFORMATION process = {};
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out_read = INVALID_HANDLE_VALUE;
  HANDLE err_read = INVALID_HANDLE_VALUE;
  std::thread out_reader;
  std::thread err_reader;
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::string out;
  std::string err;
  bool ended = false;
  bool killed = false;

  void Collect(HANDLE pipe, std::string* into) {
    char buffer[8192];
    DWORD got = 0;
    // Fails with ERROR_BROKEN_PIPE once every writer has gone.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) {
      const std::lock_guard<std::mutex> lock(mutex);
      into->append(buffer, got);
      arrived.notify_all();
    }
  }

  // After the child has ended: its pipes close, and the readers finish.
  void Finish() {
    if (ended) return;
    WaitForSingleObject(process.hProcess, INFINITE);
    if (out_reader.joinable()) out_reader.join();
    if (err_reader.joinable()) err_reader.join();
    ended = true;
  }
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::filesystem::path& working_dir,
                           const std::vector<std::string>& args)
    : pipes_(std::make_unique<Pipes>()) {
  Pipes& p = *pipes_;
  HANDLE in_read, out_write, err_write;
  MakePipe(&in_read, &p.in, /*child_reads=*/true);
  MakePipe(&p.out_read, &out_write, /*child_reads=*/false);
  MakePipe(&p.err_read, &err_write, /*child_reads=*/false);

  // Absolute, so that a path without a drive (as a build on Linux names
  // its files) is taken on the current drive.
  const std::filesystem::path program_path = std::filesystem::absolute(program);
  std::wstring command_line = QuotedCommandLineWord(program_path.native());
  for (const std::string& arg : args) command_line += L" " + QuotedCommandLineWord(Utf8ToWide(arg));
  const std::wstring folder = std::filesystem::absolute(working_dir).native();

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  const BOOL started =
      CreateProcessW(program_path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &p.process);
  const DWORD error = GetLastError();
  for (HANDLE child_end : {in_read, out_write, err_write}) CloseHandle(child_end);
  if (!started) throw std::runtime_error("CreateProcessW failed, error " + std::to_string(error));
  p.out_reader = std::thread([&p] { p.Collect(p.out_read, &p.out); });
  p.err_reader = std::thread([&p] { p.Collect(p.err_read, &p.err); });
}

ChildProcess::~ChildProcess() {
  Pipes& p = *pipes_;
  if (running()) Kill();
  p.Finish();
  for (HANDLE handle : {p.in, p.out_read, p.err_read}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  CloseHandle(p.process.hThread);
  CloseHandle(p.process.hProcess);
}

bool ChildProcess::Write(std::string_view text) {
  // The readers keep the child's output flowing, so a full pipe empties.
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(pipes_->in, text.data(), static_cast<DWORD>(text.size()), &written,
                   nullptr)) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (pipes_->in != INVALID_HANDLE_VALUE) CloseHandle(pipes_->in);
  pipes_->in = INVALID_HANDLE_VALUE;
}

void ChildProcess::Pump(int timeout_ms) {
  Pipes& p = *pipes_;
  std::unique_lock<std::mutex> lock(p.mutex);
  const std::size_t collected = p.out.size() + p.err.size();
  p.arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                     [&] { return p.out.size() + p.err.size() != collected; });
}

void ChildProcess::Kill() {
  Pipes& p = *pipes_;
  if (!p.ended && TerminateProcess(p.process.hProcess, kKilledStatus)) p.killed = true;
  p.Finish();
}

int ChildProcess::Wait() {
  Pipes& p = *pipes_;
  p.Finish();
  DWORD status = 0;
  if (p.killed || !GetExitCodeProcess(p.process.hProcess, &status)) return -1;
  return static_cast<int>(status);
}

bool ChildProcess::running() {
  Pipes& p = *pipes_;
  if (p.ended) return false;
  if (WaitForSingleObject(p.process.hProcess, 0) == WAIT_TIMEOUT) return true;
  p.Finish();
  return false;
}

std::string ChildProcess::out() const {
  const std::lock_guard<std::mutex> lock(pipes_->mutex);
  return pipes_->out;
}

std::string ChildProcess::err() const {
  const std::lock_guard<std::mutex> lock(pipes_->mutex);
  return pipes_->err;
}

}  // namespace besedka::test_support
