// Names and descriptions for screen readers on Windows: a control's own
// accessible object, as the system makes it, with a name and a description
// of ours.
#pragma once

#include <windows.h>

#include <string>

namespace besedka {

// From now on the control's accessible object (what Narrator and NVDA ask
// the control for) carries name and description; everything else (role,
// state, value, actions) stays the system's own. The control must be a
// window of the calling thread; the texts live as long as it does. Given
// again (a button whose caption changes), the new names replace the old.
void GiveAccessibleName(HWND control, std::wstring name, std::wstring description);

}  // namespace besedka
