// besedka-base edit on Windows: Notepad unless VISUAL or EDITOR names another.
#include "cli/edit_platform.h"

#include <windows.h>

#include <stdlib.h>

#include <string>
#include <system_error>
#include <vector>

namespace besedka {
namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return L"";
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        size);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return "";
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                        size, nullptr, nullptr);
  return utf8;
}

std::string SystemMessage(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

// Starts a command line; false with *error set when it cannot.
bool Start(std::wstring command_line, PROCESS_INFORMATION* process, DWORD* error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, process)) {
    *error = ::GetLastError();
    return false;
  }
  return true;
}

// Ctrl-C in a shared console reaches every program attached to it: this one
// lets the editor alone decide what it means. A handler, unlike ignoring the
// event outright, is not passed on to the editor.
BOOL WINAPI PassOverInterrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

std::string EnvironmentValue(const char* name) {
  const std::wstring wide_name = Wide(name);
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(length);
  return Utf8(value);
}

std::string DefaultEditorCommand() { return "notepad.exe"; }

// The byte order mark lets every Notepad, old ones included, read the copy
// as UTF-8; line ends are those Notepad has always shown.
EditCopyLayout PlatformEditCopyLayout() { return {"\xEF\xBB\xBF", "\r\n"}; }

std::filesystem::path MakePrivateFolder(const std::filesystem::path& parent,
                                        std::string* problem) {
  // The user's temporary folder is the user's own; a name taken by another
  // folder is tried again with other letters.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring pattern = (parent / L"besedka-edit-XXXXXX").wstring();
    if (_wmktemp_s(pattern.data(), pattern.size() + 1) != 0) break;
    if (::CreateDirectoryW(pattern.c_str(), nullptr)) return std::filesystem::path(pattern);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *problem = "cannot make a folder in " + Utf8(parent.wstring()) + ": " +
             SystemMessage(::GetLastError());
  return {};
}

EditorOutcome RunEditor(const std::string& command, const std::filesystem::path& file) {
  // Windows programs split their command line themselves; a path in double
  // quotes is one argument, as no Windows path can hold a double quote.
  const std::wstring command_line = Wide(command) + L" \"" + file.wstring() + L"\"";
  PROCESS_INFORMATION process{};
  DWORD error = 0;
  bool through_interpreter = false;
  if (!Start(command_line, &process, &error)) {
    // Editors installed as batch files ("code" is code.cmd) run only
    // through the command interpreter.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return {false, "could not be started (" + SystemMessage(error) + ")"};
    }
    if (!Start(L"cmd.exe /d /s /c \"" + command_line + L"\"", &process, &error)) {
      return {false, "could not be started (" + SystemMessage(error) + ")"};
    }
    through_interpreter = true;
  }
  ::SetConsoleCtrlHandler(PassOverInterrupt, TRUE);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::SetConsoleCtrlHandler(PassOverInterrupt, FALSE);
  DWORD code = 1;
  const bool known = ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (!known) return {false, "could not be waited for (" + SystemMessage(::GetLastError()) + ")"};
  if (code == 0) return {true, ""};
  // The command interpreter's status for a command it cannot find.
  if (through_interpreter && code == 9009) return {false, "could not be started (not found)"};
  return {false, "ended with status " + std::to_string(code)};
}

}  // namespace besedka
