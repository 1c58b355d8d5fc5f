// The status bar's panels, font and height.
#include "win32/status_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "window/window_layout.h"

namespace besedka {

StatusBarControl::StatusBarControl(HWND parent, WORD id, HINSTANCE instance) {
  bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                         0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                         instance, nullptr);
}

StatusBarControl::~StatusBarControl() {
  if (font_ != nullptr) DeleteObject(font_);
}

void StatusBarControl::Follow(const LOGFONTW& status_font, unsigned dpi, double scale) {
  dpi_ = dpi;
  scale_ = scale;
  HFONT old_font = font_;
  font_ = CreateFontIndirectW(&status_font);
  SendMessageW(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (old_font != nullptr) DeleteObject(old_font);
  LayOut();
}

void StatusBarControl::SetText(int panel, std::wstring text) {
  texts_[panel] = std::move(text);
  LayOut();
}

int StatusBarControl::TextWidth(const std::wstring& text) const {
  HDC dc = GetDC(bar_);
  const HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(bar_, dc);
  return size.cx;
}

int StatusBarControl::Padding() const {
  return 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_) + MulDiv(6, static_cast<int>(dpi_), 96);
}

void StatusBarControl::LayOut() {
  int borders[3] = {};
  SendMessageW(bar_, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  const int least_height = static_cast<int>(std::lround(kLeastStatusBarHeight * scale_));
  SendMessageW(bar_, SB_SETMINHEIGHT, std::max(0, least_height - 2 * borders[1]), 0);
  // The bar places itself along its parent's bottom edge.
  SendMessageW(bar_, WM_SIZE, 0, 0);

  const int first =
      StatusPanelWidth(kLoadingPanelLeastWidth, scale_, TextWidth(texts_[0]), Padding());
  int right_edges[2] = {first, -1};
  SendMessageW(bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(right_edges));
  for (int panel = 0; panel < 2; ++panel) {
    SendMessageW(bar_, SB_SETTEXTW, static_cast<WPARAM>(panel),
                 reinterpret_cast<LPARAM>(texts_[panel].c_str()));
  }
}

int StatusBarControl::HeldWidth() const {
  const int grip = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
  return StatusPanelWidth(kLoadingPanelLeastWidth, scale_, TextWidth(texts_[0]), Padding()) +
         StatusPanelWidth(kCountPanelLeastWidth, scale_, TextWidth(texts_[1]), Padding()) + grip;
}

int StatusBarControl::Height() const {
  RECT rect{};
  GetWindowRect(bar_, &rect);
  return rect.bottom - rect.top;
}

}  // namespace besedka
