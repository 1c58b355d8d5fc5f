// The input line on Windows: an Edit held to the input line's rules,
// whatever is typed or pasted into it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace besedka {

// The Edit's own limit counts UTF-16 units and cuts the end, so it is set
// far above the rules, which this applies after every change instead
// (FitUtf16InputEdit): line breaks and tabs become blanks, other control
// characters go, 255 characters at most, counted as code points, what fits
// of an insertion kept at the caret. A paste is fitted before it goes in,
// so that it can be undone as one step. Enter runs nothing and makes no
// sound. It lives as long as its parent.
class InputLineEdit {
 public:
  // Makes the Edit, a child of parent; changed is called with the text in
  // Windows-1251 after every change that the rules let stand.
  InputLineEdit(HWND parent, WORD id, HINSTANCE instance,
                std::function<void(std::string text)> changed);
  ~InputLineEdit();
  InputLineEdit(const InputLineEdit&) = delete;
  InputLineEdit& operator=(const InputLineEdit&) = delete;

  HWND Handle() const { return edit_; }

  // The parent's WM_COMMAND with EN_CHANGE from this Edit.
  void OnChange();

  // Takes the desktop's colours: the line sits on the button face, its text
  // in the colour the desktop gives text there; a high-contrast theme has
  // colours of its own for fields that take text.
  void Paint();
  // The parent's WM_CTLCOLOREDIT or WM_CTLCOLORSTATIC for this Edit: sets
  // the colours into dc and gives the background's brush.
  HBRUSH Colours(HDC dc) const;

 private:
  static LRESULT CALLBACK Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                               UINT_PTR id, DWORD_PTR data);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void Paste();

  HWND edit_ = nullptr;
  std::function<void(std::string)> changed_;
  // The text as the rules last left it.
  std::wstring before_;
  // Set while the Edit's text is being rewritten here.
  bool fitting_ = false;
  COLORREF background_ = 0;
  COLORREF text_ = 0;
  HBRUSH brush_ = nullptr;
};

}  // namespace besedka
