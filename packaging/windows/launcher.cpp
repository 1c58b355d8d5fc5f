// besedka-launch.exe: the Start menu's way into besedka on Windows. The
// program reads and learns into the folder Base under its working folder, so
// every user needs a Base of their own: %APPDATA%\besedka\Base. On the first
// start it is copied from the starter base installed beside this launcher;
// from then on it holds what the program has learned and is never touched
// here again. The program then starts in %APPDATA%\besedka: the window
// besedka.exe where it is installed, else besedka-term.exe in a console.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "text/wide_text.h"

namespace {

namespace fs = std::filesystem;
using besedka::QuotedCommandLineWord;

// Where this program lies, and so the programs and the starter base.
fs::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size < name.size()) {
      name.resize(size);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

// %APPDATA%\besedka: the user's roaming application data.
fs::path DataFolder() {
  PWSTR roaming = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
    folder = fs::path(roaming) / L"besedka";
  }
  CoTaskMemFree(roaming);
  return folder;
}

// Anything there, or a name that cannot be looked at, counts as there: an
// existing Base is never touched.
bool Exists(const fs::path& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

void RemoveTree(const fs::path& path) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(path, error);
}

// Copies a folder with everything in it. The copies are writable whatever
// the installed files are: the program rewrites them.
bool CopyTree(const fs::path& from, const fs::path& to) {
  if (!CreateDirectoryW(to.c_str(), nullptr)) return false;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((from / L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool copied = true;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      copied = CopyTree(from / name, to / name);
    } else {
      copied = CopyFileW((from / name).c_str(), (to / name).c_str(), TRUE) &&
               SetFileAttributesW((to / name).c_str(),
                                  entry.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
  } while (copied && FindNextFileW(search, &entry));
  FindClose(search);
  return copied;
}

// Gives the user a Base of their own unless there is one; false with a
// message when there is none afterwards.
bool MakeUserBase(const fs::path& starter, const fs::path& data, std::wstring* problem) {
  const fs::path base = data / L"Base";
  if (Exists(base)) return true;
  if (!Exists(starter)) {
    *problem = L"no Base in " + data.native() + L" and no starter base at " + starter.native();
    return false;
  }
  std::error_code error;
  fs::create_directories(data, error);
  // Copied beside the final place and renamed, so that an interrupted first
  // start leaves no half-filled Base that would be taken for a learned one.
  const fs::path partial = data / (L".Base.partial." + std::to_wstring(GetCurrentProcessId()));
  RemoveTree(partial);
  const bool copied = CopyTree(starter, partial);
  // A first start of another launcher may have made a Base meanwhile: that
  // one stays, and this copy goes.
  if (!copied || !MoveFileExW(partial.c_str(), base.c_str(), 0)) RemoveTree(partial);
  if (!Exists(base)) {
    *problem = L"cannot make " + base.native() + L" from the starter base " + starter.native();
    return false;
  }
  return true;
}

bool IsHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// What the system says of an error code, with the code: "Access denied. (error 5)".
std::wstring ErrorText(DWORD code) {
  LPWSTR text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message = text != nullptr ? std::wstring(text, size) : std::wstring();
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ')) {
    message.pop_back();
  }
  const std::wstring number = L"(error " + std::to_wstring(code) + L")";
  return message.empty() ? number : message + L" " + number;
}

// Started from a script, with its standard handles given, the launcher says
// what goes wrong there; from the Start menu, in a message box.
void Report(const std::wstring& message) {
  const std::wstring line = L"besedka-launch: " + message + L"\n";
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsHandle(err)) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(),
                        size, nullptr, nullptr);
    DWORD written;
    WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  } else {
    MessageBoxW(nullptr, message.c_str(), L"Besedka", MB_OK | MB_ICONERROR);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const fs::path programs = ProgramFolder();
  const fs::path data = DataFolder();
  if (data.empty()) {
    Report(L"cannot find the application data folder (%APPDATA%)");
    return 1;
  }
  std::wstring problem;
  if (!MakeUserBase(programs / L"Base", data, &problem)) {
    Report(problem);
    return 1;
  }

  fs::path program = programs / L"besedka.exe";
  const bool window = Exists(program);
  if (!window) program = programs / L"besedka-term.exe";
  std::wstring command_line = QuotedCommandLineWord(program.native());
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) command_line += L" " + QuotedCommandLineWord(argv[i]);
    LocalFree(argv);
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  BOOL inherit = FALSE;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!window && IsHandle(in) && IsHandle(out)) {
    // Started with standard handles (from a script): the terminal program
    // reads and writes them.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    inherit = TRUE;
    flags = CREATE_NO_WINDOW;
  } else if (!window) {
    flags = CREATE_NEW_CONSOLE;
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, inherit, flags,
                      nullptr, data.c_str(), &startup, &process)) {
    const DWORD error = GetLastError();
    Report(L"cannot start " + program.native() + L": " + ErrorText(error));
    return 127;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
