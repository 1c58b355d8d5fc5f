// The files a person gives the teaching window: chosen in the system's own
// file dialog, or dropped onto the main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

namespace besedka {

// Asks for files to teach from in the system's open dialog, over owner,
// with the title and filters of window_texts.h: the paths chosen (UTF-8),
// none when the dialog was cancelled.
std::vector<std::string> ChooseFilesToTeach(HWND owner);

// How the main window asks for files: ChooseFilesToTeach, or a test's.
using FileChooser = std::function<std::vector<std::string>(HWND owner)>;

// The paths (UTF-8) that a drop carries.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace besedka
