// How wide a line of text is drawn in a font, from the font's character
// widths taken once: the widest of hundreds of rows without a call into the
// system per row, which under Wine costs a third of a millisecond each.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace besedka {

class TextWidths {
 public:
  // The widths of font's characters as drawn on window.
  void Follow(HWND window, HFONT font);
  // The width of a line in pixels: the sum of its characters' widths (a
  // character beyond the table counts as the font's widest).
  int Width(std::wstring_view line) const;

 private:
  std::vector<int> widths_;  // from U+0000 up to the end of Cyrillic
  int widest_ = 0;
};

// Gives a list box room to scroll sideways to the end of its widest row,
// widest pixels wide, and none (no scroll bar) when there is no row.
void FitScrollWidth(HWND list, int widest);

}  // namespace besedka
