// The widths of a font's characters and of lines drawn in it.
#include "win32/text_widths.h"

namespace besedka {
namespace {

// The characters the table holds: Latin, punctuation and Cyrillic, what
// the knowledge holds (Windows-1251).
constexpr UINT kTableEnd = 0x0500;

}  // namespace

void TextWidths::Follow(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  widths_.assign(kTableEnd, 0);
  if (!GetCharWidth32W(dc, 0, kTableEnd - 1, widths_.data())) widths_.clear();
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  widest_ = metrics.tmMaxCharWidth;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

int TextWidths::Width(std::wstring_view line) const {
  int width = 0;
  for (wchar_t unit : line) {
    width += unit < widths_.size() ? widths_[unit] : widest_;
  }
  return width;
}

void FitScrollWidth(HWND list, int widest) {
  // The row's margin and the focus frame.
  constexpr int kRowMargin = 6;
  SendMessageW(list, LB_SETHORIZONTALEXTENT, widest > 0 ? widest + kRowMargin : 0, 0);
}

}  // namespace besedka
