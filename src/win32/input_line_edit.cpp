// The Edit of the input line and its rules.
#include "win32/input_line_edit.h"

#include <commctrl.h>

#include <utility>

#include "text/utf16.h"
#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "win32/desktop_look.h"
#include "window/input_line.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// Far above the 255 characters of the rules, which are applied here: the
// Edit's own limit counts UTF-16 units and would cut first.
constexpr WPARAM kNoTextLimit = 0x7FFFFFFE;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The Edit's selection, in UTF-16 units; the caret stands at its end.
struct Selection {
  DWORD start = 0;
  DWORD end = 0;
};
Selection SelectionOf(HWND edit) {
  Selection selection;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
               reinterpret_cast<LPARAM>(&selection.end));
  return selection;
}

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

InputLineEdit::InputLineEdit(HWND parent, WORD id, HINSTANCE instance,
                             std::function<void(std::string)> changed)
    : changed_(std::move(changed)) {
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
  SendMessageW(edit_, EM_SETLIMITTEXT, kNoTextLimit, 0);
  SetWindowSubclass(edit_, &InputLineEdit::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  GiveAccessibleName(edit_, Utf8ToWide(window_texts::kInputLineAccessible.name),
                     Utf8ToWide(window_texts::kInputLineAccessible.description));
}

InputLineEdit::~InputLineEdit() {
  if (brush_ != nullptr) DeleteObject(brush_);
}

void InputLineEdit::Paint() {
  const bool high_contrast = HighContrast();
  background_ = GetSysColor(high_contrast ? COLOR_WINDOW : COLOR_BTNFACE);
  text_ = GetSysColor(high_contrast ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  if (brush_ != nullptr) DeleteObject(brush_);
  brush_ = CreateSolidBrush(background_);
  InvalidateRect(edit_, nullptr, TRUE);
}

HBRUSH InputLineEdit::Colours(HDC dc) const {
  SetBkColor(dc, background_);
  SetTextColor(dc, text_);
  return brush_;
}

void InputLineEdit::OnChange() {
  if (fitting_) return;
  const std::wstring wide = WindowText(edit_);
  const Utf16InputEdit fitted =
      FitUtf16InputEdit(Utf16Of(before_), Utf16Of(wide), SelectionOf(edit_).end);
  if (fitted.text != Utf16Of(wide)) {
    fitting_ = true;
    SetWindowTextW(edit_, WideOf(fitted.text).c_str());
    SendMessageW(edit_, EM_SETSEL, fitted.caret, static_cast<LPARAM>(fitted.caret));
    fitting_ = false;
  }
  before_ = WideOf(fitted.text);
  if (changed_) changed_(Utf16ToCp1251(fitted.text));
}

void InputLineEdit::Paste() {
  if ((GetWindowLongPtrW(edit_, GWL_STYLE) & ES_READONLY) != 0) return;
  const std::wstring pasted = ClipboardText(edit_);
  // What the paste would make of the line, fitted to the rules; the part
  // kept of the pasted text replaces the selection as the Edit's own paste
  // would, so that it can be undone. The text before the selection is
  // already within the rules and stays as it is.
  const std::wstring wide = WindowText(edit_);
  const Selection selection = SelectionOf(edit_);
  const std::wstring proposed =
      wide.substr(0, selection.start) + pasted + wide.substr(selection.end);
  const Utf16InputEdit fitted =
      FitUtf16InputEdit(Utf16Of(wide), Utf16Of(proposed), selection.start + pasted.size());
  const std::wstring kept = WideOf(
      std::u16string_view(fitted.text).substr(selection.start, fitted.caret - selection.start));
  SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
}

LRESULT CALLBACK InputLineEdit::Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR /*id*/, DWORD_PTR data) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, &InputLineEdit::Proc, kSubclassId);
  return reinterpret_cast<InputLineEdit*>(data)->OnMessage(message, wparam, lparam);
}

LRESULT InputLineEdit::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR:
      // Enter runs no command and types nothing, without a beep.
      if (wparam == L'\r' || wparam == L'\n') return 0;
      break;
    case WM_PASTE:
      Paste();
      return 0;
    default:
      break;
  }
  return DefSubclassProc(edit_, message, wparam, lparam);
}

}  // namespace besedka
