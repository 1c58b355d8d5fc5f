// The main window's class: its procedure, its icon and its background.
#pragma once

#include <windows.h>

namespace besedka {

// Registers the class name for windows handled by procedure, with the
// program's icon (resource 1, else the system's) and the button face behind
// the controls; also loads the Rich Edit and the common controls that the
// window's children are made of.
void RegisterMainWindowClass(HINSTANCE instance, const wchar_t* class_name, WNDPROC procedure);

}  // namespace besedka
