// The menu "Знания" of the Windows window: after "Система", which stays as
// it was, with its two items and their accelerator letters, each opening
// its window.
#include <gtest/gtest.h>

#include <string>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

namespace texts = window_texts;

std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

TEST(KnowledgeMenuTest, FollowsTheSystemMenuWithItsTwoItems) {
  KnowledgeHarness h;
  h.Show();
  HMENU bar = GetMenu(h.window->Handle());
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), L"Система");
  ASSERT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 3);

  // The letter after "&" is the item's accelerator: Alt+З, then Н or И.
  EXPECT_EQ(MenuText(bar, 1), L"&Знания");
  HMENU knowledge = GetSubMenu(bar, 1);
  ASSERT_NE(knowledge, nullptr);
  ASSERT_EQ(GetMenuItemCount(knowledge), 2);
  EXPECT_EQ(MenuText(knowledge, 0), L"&Научить из файла...");
  EXPECT_EQ(GetMenuItemID(knowledge, 0), kTeachFromFileCommand);
  EXPECT_EQ(MenuText(knowledge, 1), L"Найти и &исправить...");
  EXPECT_EQ(GetMenuItemID(knowledge, 1), kFindAndCorrectCommand);
}

TEST(KnowledgeMenuTest, EachItemOpensItsWindow) {
  KnowledgeHarness h;
  h.Show();
  // The open dialog cancelled: nothing to teach, no window.
  h.chosen.clear();
  h.Command(kTeachFromFileCommand);
  EXPECT_FALSE(IsWindowVisible(h.Teaching().Handle()));

  h.Command(kFindAndCorrectCommand);
  HWND correction = h.Correction().Handle();
  EXPECT_TRUE(IsWindowVisible(correction));
  EXPECT_EQ(TextOf(correction), Wide(texts::kCorrectionTitle));
  // A window of its own, not kept above the main window, which stays
  // usable: the chat goes on.
  EXPECT_EQ(GetWindow(correction, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowEnabled(h.window->Handle()));
  ASSERT_TRUE(h.PumpUntil([&] {
    return h.Correction().Model().CurrentStep() == CorrectionModel::Step::kReady;
  }));
  PressKey(h.Correction().Control(CorrectionWindow::kSearchId), VK_ESCAPE);
  Pump(h.window.get());
  EXPECT_FALSE(IsWindowVisible(correction));
}

TEST(KnowledgeMenuTest, TeachingFromAFileIsGreyedWhileARunGoesOn) {
  KnowledgeHarness h;
  h.Show();
  HMENU knowledge = GetSubMenu(GetMenu(h.window->Handle()), 1);
  const auto greyed = [&] {
    // What the menu's opening does.
    SendMessageW(h.window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(knowledge), 1);
    return (GetMenuState(knowledge, kTeachFromFileCommand, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  EXPECT_FALSE(greyed());
  h.chosen = {h.WriteFile("long.txt", LongDialogue())};
  h.Command(kTeachFromFileCommand);
  ASSERT_TRUE(h.Teaching().Model().Running());
  EXPECT_TRUE(greyed());
  ASSERT_TRUE(h.PumpUntil([&] { return !h.Teaching().Model().Running(); }));
  EXPECT_FALSE(greyed()) << "the summary shows, and another run may start";
  EXPECT_FALSE(
      (GetMenuState(knowledge, kFindAndCorrectCommand, MF_BYCOMMAND) & MF_GRAYED) != 0);
}

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

// Beside the main window where the screen has room; else over the chat,
// but never over the input line and the button.
TEST(KnowledgeMenuTest, EachWindowOpensBesideTheChatOrClearOfItsInputLine) {
  const struct {
    const char* name;
    bool at_the_left_edge;
  } kCases[] = {{"room at the right", true}, {"no room beside it", false}};
  for (const auto& example : kCases) {
    SCOPED_TRACE(example.name);
    KnowledgeHarness h;
    h.Show();
    HWND main = h.window->Handle();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const Box frame = ScreenBox(main);
    if (example.at_the_left_edge) {
      SetWindowPos(main, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
      // Centred on a screen too small for a window beside it.
      SetWindowPos(main, nullptr, (work.left + work.right - frame.width) / 2,
                   (work.top + work.bottom - frame.height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    h.Command(kFindAndCorrectCommand);
    h.Teaching().OpenTeaching();
    const Box chat = ScreenBox(main);
    const Box input = ScreenBox(h.window->InputLine());
    const Box button = ScreenBox(h.window->SayButton());
    for (HWND window : {h.Correction().Handle(), h.Teaching().Handle()}) {
      const Box opened = ScreenBox(window);
      if (example.at_the_left_edge) {
        EXPECT_EQ(opened.left, chat.Right());
        EXPECT_FALSE(Overlap(opened, chat));
      } else {
        EXPECT_FALSE(Overlap(opened, input));
        EXPECT_FALSE(Overlap(opened, button));
      }
    }
    h.Teaching().CloseTeaching();
  }
}

TEST(KnowledgeMenuTest, TheWindowsCloseWithTheMainWindow) {
  KnowledgeHarness h;
  h.Show();
  h.Command(kFindAndCorrectCommand);
  h.Teaching().OpenTeaching();
  HWND correction = h.Correction().Handle();
  HWND teaching = h.Teaching().Handle();
  ASSERT_TRUE(IsWindowVisible(correction));
  SendMessageW(h.window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(correction));
  EXPECT_FALSE(IsWindowVisible(teaching));
}

}  // namespace
}  // namespace besedka::win32_test
