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
  // Owned by the main window, which stays usable: the chat goes on.
  EXPECT_EQ(GetWindow(correction, GW_OWNER), h.window->Handle());
  EXPECT_TRUE(IsWindowEnabled(h.window->Handle()));
  ASSERT_TRUE(h.PumpUntil([&] {
    return h.Correction().Model().CurrentStep() == CorrectionModel::Step::kReady;
  }));
  PressKey(h.Correction().Control(CorrectionWindow::kSearchId), VK_ESCAPE);
  Pump(h.window.get());
  EXPECT_FALSE(IsWindowVisible(correction));
}

}  // namespace
}  // namespace besedka::win32_test
