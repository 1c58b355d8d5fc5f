// The Windows window as a view of the window model: the controls as
// designed, what the model says drawn (colours, texts, enabled states,
// placement), and each event of the window handed to the model. The
// behaviour itself is the window model's, tested without a window.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rich_text/rich_text.h"
#include "window_harness.h"

namespace besedka::win32_test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Enabled(HWND control) { return IsWindowEnabled(control) != FALSE; }
bool ReadOnly(HWND edit) { return (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0; }

TEST(MainWindowTest, IsBuiltAsDesigned) {
  Harness h;
  MainWindow& window = h.Create();
  EXPECT_EQ(TextOf(window.Handle()), Wide("Разработчик: Бравтуш. v1.20"));
  EXPECT_TRUE((GetWindowLongPtrW(window.Handle(), GWL_STYLE) & WS_THICKFRAME) != 0);

  // At 96 dots per inch and the usual desktop font, the designed places.
  ASSERT_EQ(window.Scale(), 1.0);
  const struct {
    HWND control;
    const wchar_t* window_class;
    RECT place;
  } kControls[] = {
      {h.Chat(), MSFTEDIT_CLASS, {3, 5, 3 + 554, 5 + 304}},
      {h.Input(), L"Edit", {3, 312 + 5, 3 + 462, 312 + 5 + 21}},
      {h.Button(), L"Button", {469, 312 + 5, 469 + 89, 312 + 5 + 22}},
  };
  for (const auto& control : kControls) {
    EXPECT_EQ(_wcsicmp(ClassOf(control.control).c_str(), control.window_class), 0)
        << ClassOf(control.control);
    const RECT place = ClientRectOf(control.control);
    EXPECT_TRUE(EqualRect(&place, &control.place))
        << ClassOf(control.control) << " at " << place.left << "," << place.top << " "
        << place.right << "," << place.bottom;
  }
  EXPECT_TRUE(ReadOnly(h.Chat()));
  EXPECT_EQ(TextOf(h.Button()), Wide("Сказать"));

  HMENU bar = GetMenu(window.Handle());
  // "Система", then "Знания" (its own test).
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), Wide("Система"));
  HMENU system = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(system), 3);
  EXPECT_EQ(MenuText(system, 0), Wide("Новый диалог"));
  EXPECT_EQ(GetMenuItemID(system, 0), kNewDialogueCommand);
  EXPECT_TRUE((GetMenuState(system, 1, MF_BYPOSITION) & MF_SEPARATOR) != 0);
  EXPECT_EQ(MenuText(system, 2), Wide("Выход"));
  EXPECT_EQ(GetMenuItemID(system, 2), kExitCommand);

  // Two panels, the first at least its designed width, the last reaching to
  // the bar's right end; both empty until the loading sequence.
  int edges[4] = {};
  ASSERT_EQ(SendMessageW(window.StatusBar(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
  EXPECT_GE(edges[0], 150);
  EXPECT_EQ(edges[1], -1);
  EXPECT_TRUE((GetWindowLongPtrW(window.StatusBar(), GWL_STYLE) & SBARS_SIZEGRIP) != 0);
  EXPECT_EQ(h.Panel(0), L"");
  EXPECT_EQ(h.Panel(1), L"");
  EXPECT_TRUE(h.errors.messages.empty());
}

TEST(MainWindowTest, OpensCentredAtItsSizeAndResizingMovesOnlyTheStatusBar) {
  Harness h;
  MainWindow& window = h.Show();
  const RECT outer = WindowRectOf(window.Handle());
  // The designed size, unless this system's frame leaves the controls too
  // little room: then just as much larger as they need.
  EXPECT_GE(outer.right - outer.left, 569);
  EXPECT_LE(outer.right - outer.left, 569 + 16);
  EXPECT_GE(outer.bottom - outer.top, 407);
  EXPECT_LE(outer.bottom - outer.top, 407 + 16);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  EXPECT_LE(std::abs((outer.left + outer.right) - (monitor.rcWork.left + monitor.rcWork.right)), 2);
  EXPECT_LE(std::abs((outer.top + outer.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 2);
  // The controls clear the status bar.
  const RECT status = ClientRectOf(window.StatusBar());
  EXPECT_LE(ClientRectOf(h.Button()).bottom, status.top);

  const RECT chat_before = ClientRectOf(h.Chat());
  const RECT input_before = ClientRectOf(h.Input());
  for (SIZE size : {SIZE{800, 600}, SIZE{400, 300}}) {
    SetWindowPos(window.Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    Pump(&window);
    RECT client{};
    GetClientRect(window.Handle(), &client);
    const RECT chat = ClientRectOf(h.Chat());
    const RECT input = ClientRectOf(h.Input());
    EXPECT_TRUE(EqualRect(&chat, &chat_before));
    EXPECT_TRUE(EqualRect(&input, &input_before));
    const RECT bar = ClientRectOf(window.StatusBar());
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
  }
}

TEST(MainWindowTest, DrawsTheStatusTextsAndTheInputLinesState) {
  Harness h;
  h.files.Remove("Base\\Words.Dat");
  h.Start();
  EXPECT_EQ(h.Panel(0), Wide("Идёт загрузка подождите..."));
  EXPECT_TRUE(ReadOnly(h.Input()));
  EXPECT_FALSE(Enabled(h.Button()));
  // Both loads failed: the window's creation and the loading sequence.
  EXPECT_EQ(h.errors.messages, (std::vector<std::wstring>{L"Cannot open file Base\\Words.dat",
                                                          L"Cannot open file Base\\Words.Dat"}));

  h.files.Put("Base\\Words.Dat", CrLfLines(W({"СЛОВА", "КЛЮЧ^Да.;"})));
  h.window->Model().OnLoadingTick();
  EXPECT_EQ(h.Panel(0), Wide("Загрузка окончена"));
  EXPECT_EQ(h.Panel(1), Wide("Загружено фраз выученных программой: 1"));
  EXPECT_FALSE(ReadOnly(h.Input()));

  // Typing and deleting enable and disable the button; Insert follows it.
  const struct {
    const char* step;
    std::function<void(HWND)> act;
    bool enabled;
  } kSteps[] = {
      {"a letter", [](HWND edit) { Type(edit, Wide("п")); }, true},
      {"deleted", [](HWND edit) { Type(edit, L"\b"); }, false},
      {"a blank", [](HWND edit) { Type(edit, L" "); }, true},
      {"cleared by code", [](HWND edit) { SetWindowTextW(edit, L""); }, false},
  };
  for (const auto& step : kSteps) {
    step.act(h.Input());
    EXPECT_EQ(Enabled(h.Button()), step.enabled) << step.step;
    EXPECT_EQ(h.window->Model().SayEnabled(), step.enabled) << step.step;
  }
}

TEST(MainWindowTest, DrawsChatLinesInTheirColoursAndKeepsTheNewestInSight) {
  Harness h;
  h.Show();
  Type(h.Input(), Wide("привет"));
  SendMessageW(h.Button(), BM_CLICK, 0, 0);
  EXPECT_EQ(TextOf(h.Input()), L"");
  // An idle remark: a red line, and an empty one keeps its colour too.
  h.files.Put("Base\\Pause.Dat", "");
  h.dialogue.MutableState().idle_ticks = 89;
  h.random.Push({89});
  h.window->Model().OnSecond();
  EXPECT_EQ(h.Shown(), (std::vector<Harness::ShownLine>{
                           {Wide("Привет."), kBlack}, {Wide("Ответ."), kRed}, {L"", kRed}}));

  // Enough turns to scroll: the last line stays in sight. The lines go to
  // the end wherever the user left the caret.
  SendMessageW(h.Chat(), EM_SETSEL, 2, 4);
  for (int turn = 0; turn < 20; ++turn) {
    Type(h.Input(), Wide("ещё " + std::to_string(turn)));
    SendMessageW(h.Button(), BM_CLICK, 0, 0);
  }
  Pump(h.window.get());
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h.Chat(), SB_VERT, &scroll));
  EXPECT_GT(scroll.nMax, static_cast<int>(scroll.nPage));
  EXPECT_GE(scroll.nPos + static_cast<int>(scroll.nPage), scroll.nMax);
  const std::vector<Harness::ShownLine> shown = h.Shown();
  ASSERT_EQ(shown.size(), 3u + 2 * 20);
  EXPECT_EQ(shown[0].text, Wide("Привет."));
  EXPECT_EQ(shown[41].text, Wide("Ещё 19."));
  EXPECT_EQ(shown[42], (Harness::ShownLine{Wide("Ответ."), kRed}));

  SendMessageW(h.window->Handle(), WM_COMMAND, MAKEWPARAM(kNewDialogueCommand, 0), 0);
  EXPECT_TRUE(h.Shown().empty());
  EXPECT_EQ(TextOf(h.Chat()), L"");
}

TEST(MainWindowTest, AnEmptyFirstLineIsALineOfItsOwn) {
  Harness h;
  h.Show();
  h.files.Put("Base\\Pause.Dat", "");
  // The remark first after start-up, and again after "Новый диалог".
  for (int round = 0; round < 2; ++round) {
    h.dialogue.MutableState().idle_ticks = 89;
    h.random.Push({89});
    h.window->Model().OnSecond();
    Type(h.Input(), Wide("привет"));
    SendMessageW(h.Button(), BM_CLICK, 0, 0);
    const std::vector<Harness::ShownLine> shown = h.Shown();
    ASSERT_EQ(shown.size(), 3u) << round;
    // A Rich Edit keeps no colour where there is no character to carry it.
    EXPECT_EQ(shown[0].text, L"") << round;
    EXPECT_EQ(shown[1], (Harness::ShownLine{Wide("Привет."), kBlack})) << round;
    EXPECT_EQ(shown[2], (Harness::ShownLine{Wide("Ответ."), kRed})) << round;
    SendMessageW(h.window->Handle(), WM_COMMAND, MAKEWPARAM(kNewDialogueCommand, 0), 0);
  }
}

TEST(MainWindowTest, ButtonAndInsertSayButEnterDoesNot) {
  Harness h;
  MainWindow& window = h.Show();
  Type(h.Input(), Wide("привет"));
  PressKey(h.Input(), VK_RETURN);
  Pump(&window);
  Type(h.Input(), L"\r");
  EXPECT_TRUE(h.Shown().empty());
  EXPECT_EQ(TextOf(h.Input()), Wide("привет"));

  PressKey(h.Input(), VK_INSERT);
  Pump(&window);
  EXPECT_EQ(h.Shown().size(), 2u);

  // The button's press never takes the focus from the input line.
  Type(h.Input(), Wide("как дела?"));
  SendMessageW(h.Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetFocus(), h.Input());
  SendMessageW(h.Button(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(h.Shown().size(), 4u);
  EXPECT_EQ(h.Shown()[3].text, Wide("Вопрос?"));
  EXPECT_EQ(GetFocus(), h.Input());
  // A press let go outside the button says nothing.
  Type(h.Input(), Wide("нет"));
  SendMessageW(h.Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(h.Button(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(h.Shown().size(), 4u);

  // With an empty input line neither does anything.
  SetWindowTextW(h.Input(), L"");
  PressKey(h.Input(), VK_INSERT);
  Pump(&window);
  SendMessageW(h.Button(), BM_CLICK, 0, 0);
  EXPECT_EQ(h.Shown().size(), 4u);
}

TEST(MainWindowTest, FocusReturnsToTheInputLine) {
  Harness h;
  MainWindow& window = h.Show();
  EXPECT_EQ(GetFocus(), h.Input());
  SetFocus(h.Chat());
  Pump(&window);
  EXPECT_EQ(GetFocus(), h.Input());
  SendMessageW(h.Chat(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  SendMessageW(h.Chat(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  Pump(&window);
  EXPECT_EQ(GetFocus(), h.Input());
  SetFocus(h.Button());
  Pump(&window);
  EXPECT_EQ(GetFocus(), h.Input());
}

TEST(MainWindowTest, FailuresGoToTheErrorBox) {
  Harness h;
  h.files.Remove("Base\\Log.Tovrel");
  MainWindow& window = h.Show();
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(kExitCommand, 0), 0);
  EXPECT_EQ(h.errors.messages, std::vector<std::wstring>{L"Cannot open file Base\\Log.Tovrel"});
  EXPECT_TRUE(IsWindow(window.Handle()));
  h.files.Put("Base\\Log.Tovrel", "");
  const HWND handle = window.Handle();
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(kExitCommand, 0), 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(ReadRichTextLines(*h.files.Contents("Base\\Log.Tovrel")).size(), 7u);
}

TEST(MainWindowTest, FarewellStepsMoveAndShrinkTheFrameToTheSystemsLeast) {
  Harness h;
  MainWindow& window = h.Show();
  SetWindowPos(window.Handle(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Type(h.Input(), Wide("пока"));
  SendMessageW(h.Button(), BM_CLICK, 0, 0);
  ASSERT_TRUE(window.Model().FarewellRunning());

  const SIZE smallest{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  for (int tick = 1; tick <= 79; ++tick) {
    const RECT before = WindowRectOf(window.Handle());
    window.Model().OnFarewellTick();
    const RECT after = WindowRectOf(window.Handle());
    ASSERT_EQ(after.left, before.left - 3) << "tick " << tick;
    ASSERT_EQ(after.top, before.top - 2) << "tick " << tick;
    ASSERT_EQ(after.right - after.left,
              std::max<LONG>(before.right - before.left - 10, smallest.cx)) << "tick " << tick;
    ASSERT_EQ(after.bottom - after.top,
              std::max<LONG>(before.bottom - before.top - 8, smallest.cy)) << "tick " << tick;
  }
  const RECT last = WindowRectOf(window.Handle());
  EXPECT_EQ(last.right - last.left, smallest.cx);
  EXPECT_EQ(last.bottom - last.top, smallest.cy);
  const HWND handle = window.Handle();
  window.Model().OnFarewellTick();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(ReadRichTextLines(*h.files.Contents("Base\\Log.Tovrel")).size(), 9u);
}

TEST(MainWindowTest, ClosingEndsTheRunWithoutALogBlock) {
  Harness h;
  MainWindow& window = h.Show();
  Type(h.Input(), Wide("пока"));
  SendMessageW(h.Button(), BM_CLICK, 0, 0);
  const HWND handle = window.Handle();
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(window.Model().Closed());
  // No tick of any timer comes after: the farewell never runs "Выход".
  Pump(&window, 300);
  EXPECT_EQ(h.files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));
}

}  // namespace
}  // namespace besedka::win32_test
