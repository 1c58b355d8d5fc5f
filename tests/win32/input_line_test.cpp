// The input line held to its rules whatever is typed or pasted into the Edit:
// at most 255 characters counted as code points (an emoji is one), a paste
// keeping what fits at the caret, line breaks and tabs as blanks, no other
// control characters, and the model told the text in Windows-1251.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "text/utf16.h"
#include "text/wide_text.h"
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

const std::wstring kEmoji = L"\U0001F600";

TEST(InputLineTest, EditsAreHeldToTheLinesRules) {
  const std::wstring a = Wide("а");
  const std::wstring b = Wide("б");
  const std::wstring zh = Wide("ж");
  const struct {
    const char* what;
    std::function<void(HWND)> enter;
    std::wstring held;  // what the input line then holds
    std::size_t caret;  // and where its caret stands, in UTF-16 units
    std::string engine;  // what the model has been told, as UTF-8
  } kCases[] = {
      {"255 characters typed, and one more that does not go in",
       [&](HWND edit) { Type(edit, Repeat(a, 255) + b); }, Repeat(a, 255), 255,
       Cp1251ToUtf8(std::string(255, '\xE0'))},
      {"two typed in the middle of 254",
       [&](HWND edit) {
         Type(edit, Repeat(a, 254));
         MoveCaret(edit, 100);
         Type(edit, b + b);
       },
       Repeat(a, 100) + b + Repeat(a, 154), 101, ""},
      {"a paste at the start of 250 keeps what fits",
       [&](HWND edit) {
         Type(edit, Repeat(a, 250));
         MoveCaret(edit, 0);
         Paste(edit, Wide("вставка"));
       },
       Wide("встав") + Repeat(a, 250), 5, ""},
      {"256 characters pasted", [&](HWND edit) { Paste(edit, Repeat(zh, 256)); },
       Repeat(zh, 255), 255, ""},
      {"256 emoji pasted: 255 kept, 510 UTF-16 units",
       [&](HWND edit) { Paste(edit, Repeat(kEmoji, 256)); }, Repeat(kEmoji, 255), 510,
       std::string(255, '?')},
      {"an emoji typed as its two units at the limit does not go in",
       [&](HWND edit) { Type(edit, Repeat(a, 255) + kEmoji); }, Repeat(a, 255), 255, ""},
      {"pasted line breaks become blanks",
       [&](HWND edit) { Paste(edit, Wide("раз\r\nдва\nтри\r")); }, Wide("раз два три "), 12,
       "раз два три "},
      {"a pasted break near the end, then cut",
       [&](HWND edit) { Paste(edit, Repeat(zh, 250) + Wide("\r\nабвгд")); },
       Repeat(zh, 250) + Wide(" абвг"), 255, ""},
      {"a selection replaced by a paste",
       [&](HWND edit) {
         Type(edit, Wide("красный дом"));
         SendMessageW(edit, EM_SETSEL, 0, 7);
         Paste(edit, Wide("синий"));
       },
       Wide("синий дом"), 5, "синий дом"},
      {"Chinese and an emoji", [&](HWND edit) { Paste(edit, L"\u4F60\u597D " + kEmoji); },
       L"\u4F60\u597D " + kEmoji, 5, "?? ?"},
      // DEL is what Ctrl+Backspace types into an Edit; a paste brings the
      // others. A tab becomes a blank, the rest is left out.
      {"control characters typed and pasted",
       [&](HWND edit) {
         Type(edit, Wide("слово") + L"\x7F");
         Paste(edit, Wide("а\tб") + L"\x01\x1B\x96" + Wide("в"));
       },
       Wide("словоа бв"), 9, "словоа бв"},
  };
  for (const auto& c : kCases) {
    Harness h;
    h.Start();
    c.enter(h.Input());
    EXPECT_EQ(TextOf(h.Input()), c.held) << c.what;
    EXPECT_EQ(Caret(h.Input()), c.caret) << c.what;
    const std::string told = Cp1251ToUtf8(h.window->Model().InputText());
    if (!c.engine.empty()) {
      EXPECT_EQ(told, c.engine) << c.what;
    }
    EXPECT_EQ(Utf16ToCodePoints(Utf16Of(TextOf(h.Input()))).size(),
              Utf8ToCp1251(told).size()) << c.what;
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
