// The knowledge windows at the monitor's DPI, under Wine: the designed
// places at 96 dots per inch and the usual desktop font, and twice their
// size once the window is moved to a monitor of twice the DPI.
#include <gtest/gtest.h>

#include <string>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

using Window = CorrectionWindow;

struct Place {
  int left, top, width, height;
  bool operator==(const Place&) const = default;
};

Place PlaceOf(HWND control) {
  const RECT rect = ClientRectOf(control);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

int FontHeightOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

// Tells a window it is now on a monitor of dpi, as Windows does.
void MoveToDpi(HWND window, unsigned dpi) {
  RECT suggested{};
  GetWindowRect(window, &suggested);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

TEST(KnowledgeLayoutTest, BothWindowsFollowTheMonitorsDpi) {
  KnowledgeHarness h;
  h.Show();
  ASSERT_EQ(h.window->Scale(), 1.0);
  h.Command(kFindAndCorrectCommand);
  TeachingWindow& teaching = h.Teaching();
  teaching.OpenTeaching();
  CorrectionWindow& correction = h.Correction();

  const struct {
    const char* name;
    HWND window;
    HWND control;
    Place designed;
  } kControls[] = {
      {"search field", correction.Handle(), correction.Control(Window::kSearchId),
       {84, 12, 484, 22}},
      {"matches", correction.Handle(), correction.Control(Window::kMatchesId), {12, 60, 410, 216}},
      {"close", correction.Handle(), correction.Control(Window::kCloseId), {432, 394, 136, 26}},
      {"teaching button", teaching.Handle(), teaching.Button(), {358, 260, 90, 26}},
      {"teaching progress", teaching.Handle(), teaching.Progress(), {12, 40, 436, 18}},
  };
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.name);
    EXPECT_EQ(PlaceOf(control.control), control.designed);
    EXPECT_EQ(FontHeightOf(control.control), -kDesignedFontPixels);
  }
  MoveToDpi(correction.Handle(), 192);
  MoveToDpi(teaching.Handle(), 192);
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.name);
    const Place& designed = control.designed;
    EXPECT_EQ(PlaceOf(control.control), (Place{2 * designed.left, 2 * designed.top,
                                               2 * designed.width, 2 * designed.height}));
    EXPECT_EQ(FontHeightOf(control.control), -2 * kDesignedFontPixels);
  }
  teaching.CloseTeaching();
}

}  // namespace
}  // namespace besedka::win32_test
