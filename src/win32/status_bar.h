// The status bar on Windows: its two panels, each at least its designed
// width and as wide as its text, at the bottom edge of the window.
#pragma once

#include <windows.h>

#include <string>

namespace besedka {

// The bar keeps the system's own status font, at the monitor's DPI, and is
// as tall as its least height at the window's scale, or as its font needs;
// the last panel reaches to the bar's right end, past its size grip. It
// lives as long as its parent.
class StatusBarControl {
 public:
  StatusBarControl(HWND parent, WORD id, HINSTANCE instance);
  ~StatusBarControl();
  StatusBarControl(const StatusBarControl&) = delete;
  StatusBarControl& operator=(const StatusBarControl&) = delete;

  HWND Handle() const { return bar_; }

  // The font, the DPI and the scale to lay the bar out at.
  void Follow(const LOGFONTW& status_font, unsigned dpi, double scale);
  // Shows text in a panel (0 or 1) and lays the bar out again.
  void SetText(int panel, std::wstring text);
  // Along the parent's bottom edge, the panels as wide as they must be.
  void LayOut();

  // The width the panels and the grip take, and the bar's height.
  int HeldWidth() const;
  int Height() const;

 private:
  int TextWidth(const std::wstring& text) const;
  // Each panel's text between the panel's sunken edges, with a little room.
  int Padding() const;

  HWND bar_ = nullptr;
  HFONT font_ = nullptr;
  unsigned dpi_ = 96;
  double scale_ = 1.0;
  std::wstring texts_[2];
};

}  // namespace besedka
