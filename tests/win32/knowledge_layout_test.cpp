// The knowledge windows at the monitor's DPI, under Wine: the designed
// places at 96 dots per inch and the usual desktop font, and twice their
// size once the window is moved to a monitor of twice the DPI; resized by
// the person, down to a least size, the controls laid out anew and the
// size kept for the next opening.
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

// The window shown with both knowledge windows open.
void OpenBoth(KnowledgeHarness& h) {
  h.Show();
  h.Command(kFindAndCorrectCommand);
  h.Teaching().OpenTeaching();
}

Place ClientOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {0, 0, rect.right, rect.bottom};
}

// Gives a window an outer size grown by dx, dy, as dragging its border does.
void Grow(HWND window, int dx, int dy) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST(KnowledgeLayoutTest, BothWindowsResizeAndTheirControlsFollow) {
  KnowledgeHarness h;
  OpenBoth(h);
  TeachingWindow& teaching = h.Teaching();
  CorrectionWindow& correction = h.Correction();

  // A sizing border: the bottom right corner drags.
  for (HWND window : {correction.Handle(), teaching.Handle()}) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rect.right - 2, rect.bottom - 2));
    EXPECT_EQ(hit, HTBOTTOMRIGHT);
  }

  Grow(correction.Handle(), 200, 100);
  Grow(teaching.Handle(), 100, 50);
  const struct {
    const char* name;
    HWND control;
    Place placed;
  } kControls[] = {
      // The field and the lists wider, the matches three fifths of the
      // height more and the changes two, the buttons at the right edge.
      {"search field", correction.Control(Window::kSearchId), {84, 12, 684, 22}},
      {"matches", correction.Control(Window::kMatchesId), {12, 60, 610, 276}},
      {"save", correction.Control(Window::kSaveId), {632, 172, 136, 26}},
      {"pending", correction.Control(Window::kPendingId), {12, 362, 756, 120}},
      {"close", correction.Control(Window::kCloseId), {632, 494, 136, 26}},
      {"teaching progress", teaching.Progress(), {12, 40, 536, 18}},
      {"teaching button", teaching.Button(), {458, 310, 90, 26}},
  };
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.name);
    EXPECT_EQ(PlaceOf(control.control), control.placed);
  }
  teaching.CloseTeaching();
}

TEST(KnowledgeLayoutTest, NeitherWindowShrinksBelowItsLeastSizeAndEachKeepsItsSize) {
  KnowledgeHarness h;
  OpenBoth(h);
  TeachingWindow& teaching = h.Teaching();
  CorrectionWindow& correction = h.Correction();

  SetWindowPos(correction.Handle(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(teaching.Handle(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ClientOf(correction.Handle()), (Place{0, 0, 440, 360}));
  EXPECT_EQ(ClientOf(teaching.Handle()), (Place{0, 0, 340, 180}));
  // At the least size the controls still stand apart.
  const RECT matches = ClientRectOf(correction.Control(Window::kMatchesId));
  const RECT pending_label = ClientRectOf(correction.Control(Window::kPendingLabelId));
  const RECT buttons = ClientRectOf(correction.Control(Window::kRemoveReplyId));
  EXPECT_LT(matches.bottom, pending_label.top);
  EXPECT_LT(matches.right, buttons.left);

  // Closed and opened again: the size the person gave it.
  Grow(correction.Handle(), 300, 200);
  Grow(teaching.Handle(), 300, 200);
  const Place correction_size = ClientOf(correction.Handle());
  const Place teaching_size = ClientOf(teaching.Handle());
  PressKey(correction.Control(Window::kSearchId), VK_ESCAPE);
  teaching.CloseTeaching();
  Pump(h.window.get());
  ASSERT_FALSE(IsWindowVisible(correction.Handle()));
  h.Command(kFindAndCorrectCommand);
  teaching.OpenTeaching();
  EXPECT_EQ(ClientOf(correction.Handle()), correction_size);
  EXPECT_EQ(ClientOf(teaching.Handle()), teaching_size);
  teaching.CloseTeaching();
}

}  // namespace
}  // namespace besedka::win32_test
