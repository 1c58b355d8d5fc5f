// What besedka-base edit needs of the operating system: the environment, a
// private folder for the edited copy, the form of that copy, and running the
// person's editor on it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace besedka {

// The value of an environment variable as UTF-8; empty when it is not set.
std::string EnvironmentValue(const char* name);

// The editor used when neither VISUAL nor EDITOR names one: on Windows
// Notepad; elsewhere the first of "editor", "nano" and "vi" found in the
// folders of PATH. Empty when there is none.
std::string DefaultEditorCommand();

// How the edited copy is laid out for the platform's editors: what comes
// before the first line, and what follows every line.
struct EditCopyLayout {
  std::string_view start;
  std::string_view line_end;
};
EditCopyLayout PlatformEditCopyLayout();

// Makes a new folder "besedka-edit-XXXXXX" in parent that only the user can
// open. Returns the empty path and sets *problem when it cannot.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& parent,
                                        std::string* problem);

// How the editor ended.
struct EditorOutcome {
  // True when it ran and ended with status 0.
  bool succeeded = false;
  // Otherwise what happened, to follow "the editor ...": "ended with status
  // 3", "was ended by signal 9", "could not be started (...)".
  std::string problem;
};

// Runs the editor command on file and waits for it to end. The command is a
// program with any arguments of its own ("code --wait", "emacs -nw"); the
// file is passed after them as one argument of its own, whatever characters
// its path holds. On POSIX systems /bin/sh splits the command and gets the
// path as "$1", never as part of the command text; on Windows the command
// line is the command followed by the path in double quotes (which no
// Windows path can hold), run through cmd.exe when it names no program
// file (batch files). The editor shares the terminal; while it runs, an
// interrupt from the keyboard goes to the editor alone.
EditorOutcome RunEditor(const std::string& command, const std::filesystem::path& file);

}  // namespace besedka
