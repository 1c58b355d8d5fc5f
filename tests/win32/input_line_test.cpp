// The input line held to its rules whatever is typed or pasted into the Edit:
// at most 255 characters counted as code points (an emoji is one), a paste
// keeping what fits at the caret, line breaks and tabs as blanks, no other
// control characters, and the model told the text in Windows-1251.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "text/utf16.h"
#include "text/wide_text.h"
#include "input_line_cases.h"
#include "window/input_line.h"
#include "window_harness.h"

namespace besedka::win32_test {
namespace {

std::wstring Repeat(std::wstring_view unit, int times) {
  std::wstring text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

void MoveCaret(HWND edit, std::size_t units) {
  SendMessageW(edit, EM_SETSEL, units, static_cast<LPARAM>(units));
}

std::size_t Caret(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return end;
}


TEST(InputLineTest, EditsAreHeldToTheLinesRules) {
  for (const auto& c : test_support::InputLineCases()) {
    Harness h;
    h.Start();
    for (const test_support::InputLineStep& step : c.steps) {
      switch (step.kind) {
        case test_support::InputLineStep::Kind::kType:
          Type(h.Input(), WideOf(step.text));
          break;
        case test_support::InputLineStep::Kind::kPaste:
          Paste(h.Input(), WideOf(step.text));
          break;
        case test_support::InputLineStep::Kind::kSelect:
          SendMessageW(h.Input(), EM_SETSEL, step.from, static_cast<LPARAM>(step.to));
          break;
      }
    }
    EXPECT_TRUE(Utf16Of(TextOf(h.Input())) == c.held) << c.what;
    EXPECT_EQ(Caret(h.Input()), c.caret) << c.what;
    // The model is told the line as the engine takes it.
    EXPECT_EQ(h.window->Model().InputText(), Utf16ToCp1251(c.held)) << c.what;
  }
}

TEST(InputLineTest, ARefusedKeyLeavesWhatWasTypedAndSaysIt) {
  Harness h;
  h.Start();
  const std::wstring a = Wide("а");
  Type(h.Input(), Repeat(a, 254));
  MoveCaret(h.Input(), 0);
  Type(h.Input(), Wide("бв"));
  EXPECT_EQ(TextOf(h.Input()), Wide("б") + Repeat(a, 254));
  SendMessageW(h.Button(), BM_CLICK, 0, 0);
  ASSERT_EQ(h.dialogue.Chat().Count(), 2u);
  EXPECT_EQ(h.dialogue.Chat().Get(0), Utf8ToCp1251("Б") + std::string(254, '\xE0') + ".");
  EXPECT_EQ(TextOf(h.Input()), L"");
}

TEST(InputLineTest, NothingGoesInWhileTheLineIsReadOnly) {
  Harness h;
  h.files.Remove("Base\\Words.Dat");
  h.Start();
  Type(h.Input(), Wide("да"));
  Paste(h.Input(), Wide("нет"));
  EXPECT_EQ(TextOf(h.Input()), L"");
  EXPECT_EQ(h.window->Model().InputText(), "");
}

}  // namespace
}  // namespace besedka::win32_test
