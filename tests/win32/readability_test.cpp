// The Windows window readable whatever the desktop: the chat view's black
// and red on a background where both reach 3 to 1, also after the system's
// colours change while it runs; the layout at twice the DPI; and status
// panels at least their designed widths and as wide as their texts.
#include <gtest/gtest.h>

#include <cmath>

#include "window/chat_colours.h"
#include "window_harness.h"

namespace besedka::win32_test {
namespace {

Rgb ToRgb(COLORREF colour) { return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

// The chat view's background as drawn: a pixel of its empty lower right part.
COLORREF ChatBackgroundPixel(HWND chat) {
  RedrawWindow(chat, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(chat, &client);
  HDC dc = GetDC(chat);
  const COLORREF pixel = GetPixel(dc, client.right - 20, client.bottom - 20);
  ReleaseDC(chat, dc);
  return pixel;
}

// Sets the system's button face for the test, and back at its end.
class ButtonFace {
 public:
  explicit ButtonFace(COLORREF colour) : saved_(GetSysColor(COLOR_BTNFACE)) { Set(colour); }
  ~ButtonFace() { Set(saved_); }

 private:
  static void Set(COLORREF colour) {
    const INT element = COLOR_BTNFACE;
    SetSysColors(1, &element, &colour);
  }
  COLORREF saved_;
};

int PanelWidth(HWND status_bar, int panel) {
  RECT rect{};
  SendMessageW(status_bar, SB_GETRECT, panel, reinterpret_cast<LPARAM>(&rect));
  return rect.right - rect.left;
}

int TextWidth(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

TEST(ReadabilityTest, ChatLinesReadOnTheChatViewWhateverTheButtonFace) {
  const struct {
    const char* desktop;
    COLORREF button_face;
    COLORREF background;  // the chat view's, as drawn
  } kDesktops[] = {
      {"light", RGB(240, 240, 240), RGB(240, 240, 240)},
      {"white high contrast", RGB(255, 255, 255), RGB(255, 255, 255)},
      {"dark", RGB(45, 45, 48), RGB(240, 240, 240)},
      {"black high contrast", RGB(0, 0, 0), RGB(240, 240, 240)},
  };
  Harness h;
  h.Show();
  for (const auto& desktop : kDesktops) {
    // Changed while the window runs: it hears of it and paints anew.
    const ButtonFace face(desktop.button_face);
    Pump(h.window.get(), 50);
    const COLORREF drawn = ChatBackgroundPixel(h.Chat());
    EXPECT_EQ(drawn, desktop.background) << desktop.desktop;
    for (Speaker line : {Speaker::kUser, Speaker::kProgram}) {
      EXPECT_GE(ContrastRatio(ColourOf(line), ToRgb(drawn)), kLeastChatContrast)
          << desktop.desktop;
    }
  }
}

TEST(ReadabilityTest, TwiceTheDpiLaysTheWindowOutTwiceAsLarge) {
  Harness h;
  MainWindow& window = h.Show();
  RECT outer{};
  GetWindowRect(window.Handle(), &outer);
  const RECT suggested{outer.left, outer.top, outer.left + 2 * (outer.right - outer.left),
                       outer.top + 2 * (outer.bottom - outer.top)};
  SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  Pump(&window);
  EXPECT_EQ(window.Scale(), 2.0);
  const RECT chat = ClientRectOf(h.Chat());
  const RECT button = ClientRectOf(h.Button());
  EXPECT_EQ(chat.left, 6);
  EXPECT_EQ(chat.top, 10);
  EXPECT_EQ(chat.right - chat.left, 2 * 554);
  EXPECT_EQ(button.left, 2 * 469);
  EXPECT_EQ(button.bottom - button.top, 2 * 22);
  // The fonts at twice their height, the panels at least twice their widths.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h.Input(), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(std::abs(font.lfHeight), 22);
  EXPECT_GE(PanelWidth(window.StatusBar(), 0), 300);
  RECT client{};
  GetClientRect(window.Handle(), &client);
  EXPECT_LE(button.bottom, ClientRectOf(window.StatusBar()).top);
  EXPECT_GE(client.right, button.right);
}

TEST(ReadabilityTest, AWindowLargerThanTheScreenOpensWithinItsWorkArea) {
  Harness h;
  MainWindow& window = h.Start();
  // Three times the DPI asks for about 1700 x 1200 pixels, more than the
  // virtual screen has.
  RECT outer{};
  GetWindowRect(window.Handle(), &outer);
  SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(288, 288),
               reinterpret_cast<LPARAM>(&outer));
  window.Show(SW_SHOWNORMAL);
  Pump(&window, 50);
  ASSERT_EQ(window.Scale(), 3.0);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  ASSERT_LT(work.right - work.left, std::lround(569 * 3.0));
  GetWindowRect(window.Handle(), &outer);
  // The whole frame within the work area, the title bar within reach.
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  // The designed places at that scale stay as they are inside it.
  EXPECT_EQ(ClientRectOf(h.Chat()).left, 9);
  EXPECT_EQ(ClientRectOf(h.Button()).left, 3 * 469);
}

TEST(ReadabilityTest, StatusPanelsHoldTheirTexts) {
  Harness h;
  MainWindow& window = h.Show();
  for (int panel = 0; panel < 2; ++panel) {
    EXPECT_GE(PanelWidth(window.StatusBar(), panel), panel == 0 ? 150 : 50);
    EXPECT_GT(PanelWidth(window.StatusBar(), panel), TextWidth(window.StatusBar(), h.Panel(panel)))
        << "panel " << panel;
  }
}

}  // namespace
}  // namespace besedka::win32_test
