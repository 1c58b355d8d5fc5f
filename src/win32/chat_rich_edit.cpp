// The Rich Edit of the chat view.
#include "win32/chat_rich_edit.h"

#include <richedit.h>

#include <algorithm>
#include <string>

#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "win32/desktop_look.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

constexpr LPARAM kNoTextLimit = 0x7FFFFFFE;



}  // namespace

ChatRichEdit::ChatRichEdit(HWND parent, WORD id, HINSTANCE instance) {
  edit_ = CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                              ES_READONLY | ES_AUTOVSCROLL,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                          instance, nullptr);
  SendMessageW(edit_, EM_SETTARGETDEVICE, 0, 0);
  SendMessageW(edit_, EM_EXLIMITTEXT, 0, kNoTextLimit);
  GiveAccessibleName(edit_, Utf8ToWide(window_texts::kChatViewAccessible.name),
                     Utf8ToWide(window_texts::kChatViewAccessible.description));
}

void ChatRichEdit::Append(std::string_view text, Rgb colour, bool first_line) {
  GETTEXTLENGTHEX length_of{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT end =
      SendMessageW(edit_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length_of), 0);
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(end), end);
  // The colour of what is inserted next: the new line and its line break,
  // so that an empty line keeps it too.
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = ToColorRef(colour);
  SendMessageW(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  std::wstring line = Cp1251ToWide(text);
  // A NUL would end the text early.
  std::replace(line.begin(), line.end(), L'\0', L' ');
  if (!first_line) line.insert(line.begin(), L'\r');
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(edit_, WM_VSCROLL, SB_BOTTOM, 0);
}

void ChatRichEdit::Clear() { SetWindowTextW(edit_, L""); }

void ChatRichEdit::SetBackground(Rgb colour) {
  SendMessageW(edit_, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ToColorRef(colour)));
}

}  // namespace besedka
