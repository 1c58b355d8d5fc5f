// Times the Windows window's start-up as a whole process, for the figures
// taken under Wine (no Google Benchmark there):
//   window_startup PROGRAM DIR RUNS
// starts PROGRAM (besedka.exe) RUNS times in DIR, each time until its status
// bar shows the count of learned phrases, then closes it; and reads
// DIR\Base\Words.Dat twice, as the start-up's two loads do. Prints the
// median of each, in milliseconds, one "name=value" a line.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Whether the status bar's last panel holds text. Its length needs no
// buffer in the other process; the text itself would.
bool CountShown(HWND window) {
  HWND status = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  return status != nullptr && LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 1, 0)) > 0;
}

// One start-up: milliseconds from CreateProcess to the count shown, or a
// negative number when it did not come within a minute.
double StartUp(const fs::path& program, const fs::path& folder) {
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const Clock::time_point start = Clock::now();
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  double elapsed = -1;
  while (Clock::now() - start < std::chrono::minutes(1)) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"BesedkaMainWindow", nullptr)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process.dwProcessId && CountShown(window)) break;
    }
    if (window != nullptr) {
      elapsed = Milliseconds(Clock::now() - start);
      PostMessageW(window, WM_CLOSE, 0, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  return elapsed;
}

// One whole read of a file, in milliseconds.
double ReadWhole(const fs::path& file) {
  const Clock::time_point start = Clock::now();
  HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  std::vector<char> buffer(1 << 20);
  DWORD got = 0;
  while (ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
         got > 0) {
  }
  CloseHandle(handle);
  return Milliseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: window_startup PROGRAM DIR RUNS\n");
    return 2;
  }
  const fs::path program = argv[1];
  const fs::path folder = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  std::vector<double> startups;
  std::vector<double> reads;
  for (int run = 0; run < runs; ++run) {
    const double startup = StartUp(program, folder);
    if (startup < 0) {
      std::fprintf(stderr, "window_startup: the count did not show\n");
      return 1;
    }
    startups.push_back(startup);
    reads.push_back(ReadWhole(folder / "Base" / "Words.Dat") +
                    ReadWhole(folder / "Base" / "Words.Dat"));
  }
  std::printf("startup_ms=%.1f\ntwo_reads_ms=%.2f\n", Median(startups), Median(reads));
  return 0;
}
