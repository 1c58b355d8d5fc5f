// The messages and ids the main window's files share.
#pragma once

#include <windows.h>

namespace besedka {

// Posted when the keyboard focus went to a control other than the input
// line: handled once the focus change under way has finished.
inline constexpr UINT kFocusLeftInputMessage = WM_APP + 1;

// Posted by a knowledge window to the main window when it changed the
// knowledge (taught, or saved corrections): the status bar's count follows.
inline constexpr UINT kKnowledgeChangedMessage = WM_APP + 2;

// The controls' ids.
inline constexpr WORD kChatViewId = 201;
inline constexpr WORD kInputLineId = 202;
inline constexpr WORD kStatusBarId = 203;

}  // namespace besedka
