// The chat view on Windows: a read-only Rich Edit whose lines each have the
// colour of who said them.
#pragma once

#include <windows.h>

#include <string_view>

#include "window/chat_colours.h"

namespace besedka {

// Wrapped at its width, with no limit to how long a conversation grows; new
// lines go to the end wherever the person left the caret or a selection, and
// the newest stays in sight. It lives as long as its parent.
class ChatRichEdit {
 public:
  // Needs Msftedit.dll loaded.
  ChatRichEdit(HWND parent, WORD id, HINSTANCE instance);
  ChatRichEdit(const ChatRichEdit&) = delete;
  ChatRichEdit& operator=(const ChatRichEdit&) = delete;

  HWND Handle() const { return edit_; }

  // Adds a line (Windows-1251) in colour; the first line since the view was
  // made or cleared has no line break before it.
  void Append(std::string_view text, Rgb colour, bool first_line);
  void Clear();
  void SetBackground(Rgb colour);

 private:
  HWND edit_ = nullptr;
};

}  // namespace besedka
