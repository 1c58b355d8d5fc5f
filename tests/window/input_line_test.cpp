// The input line's rules: 255 characters at most, line breaks and tabs as
// blanks, no other control characters, and an edit past the limit keeps what
// was there and what fits of the new.
#include "window/input_line.h"

#include <gtest/gtest.h>

#include <string>

#include "input_line_cases.h"

namespace besedka {
namespace {

using Edit = InputEdit<char32_t>;
using test_support::InputLineCases;
using test_support::InputLineStep;

// An edit control as the toolkits make one: each key or paste replaces the
// selection, the caret after it, and the rules then fit what it proposes.
class ActedOutEdit {
 public:
  void Do(const InputLineStep& step) {
    switch (step.kind) {
      case InputLineStep::Kind::kType:
        for (const char16_t unit : step.text) Insert(std::u16string(1, unit));
        break;
      case InputLineStep::Kind::kPaste:
        Insert(step.text);
        break;
      case InputLineStep::Kind::kSelect:
        start_ = step.from;
        end_ = step.to;
        break;
    }
  }
  const std::u16string& text() const { return text_; }
  std::size_t caret() const { return end_; }

 private:
  void Insert(const std::u16string& inserted) {
    const std::u16string proposed = text_.substr(0, start_) + inserted + text_.substr(end_);
    const Utf16InputEdit fitted = FitUtf16InputEdit(text_, proposed, start_ + inserted.size());
    text_ = fitted.text;
    start_ = end_ = fitted.caret;
  }

  std::u16string text_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

TEST(InputLineTest, EditsAreHeldToTheRules) {
  for (const auto& c : InputLineCases()) {
    ActedOutEdit edit;
    for (const InputLineStep& step : c.steps) edit.Do(step);
    EXPECT_TRUE(edit.text() == c.held) << c.what;
    EXPECT_EQ(edit.caret(), c.caret) << c.what;
  }
}

// A NUL, which no window's clipboard carries, can reach the rule from the
// terminal.
TEST(InputLineTest, NulIsLeftOut) {
  const std::u32string nul(1, U'\0');
  EXPECT_EQ(FitInputEdit<char32_t>(U"", U"да" + nul + U"нет", 6), (Edit{U"данет", 5}));
  EXPECT_EQ(FitInputEdit<char32_t>(U"", nul + nul + nul, 3), (Edit{U"", 0}));
}

TEST(InputLineTest, TextSetWholeKeepsItsFirstCharacters) {
  // Not an insertion at the caret: the caret at the start of new text.
  const std::u32string set(300, U'к');
  const Edit edit = FitInputEdit<char32_t>(U"другое", set, 0);
  EXPECT_EQ(edit.text, std::u32string(255, U'к'));
  EXPECT_EQ(edit.caret, 0u);
}

TEST(InputLineTest, BytesFollowTheSameRules) {
  const std::string typed(300, 'z');
  EXPECT_EQ(FitInputEdit<char>("", typed, typed.size()).text, std::string(255, 'z'));
  EXPECT_EQ(FitInputEdit<char>("", "a\r\nb", 4).text, "a b");
  const std::string controls("a\0b\tc\x1B\x7F", 7);
  EXPECT_EQ(FitInputEdit<char>("", controls, controls.size()), (InputEdit<char>{"ab c", 4}));
  // In Windows-1251, 0x80 to 0x9F are letters and signs ("Ђ", "—", "™"),
  // but for the undefined 0x98.
  EXPECT_EQ(FitInputEdit<char>("", "\x80\x97\x98\x99", 4).text, "\x80\x97\x99");
}

TEST(InputLineTest, ToolkitEditsAreFittedInCharactersWithTheirCaretInUnits) {
  const std::u16string emoji = u"\U0001F600";
  std::u16string full_but_one;
  for (int i = 0; i < 254; ++i) full_but_one += emoji;
  // "ab" typed after the first emoji: only "a" fits, and the caret follows it.
  const std::u16string proposed = emoji + u"ab" + full_but_one.substr(2);
  const Utf16InputEdit fitted = FitUtf16InputEdit(full_but_one, proposed, 4);
  EXPECT_EQ(fitted.text, emoji + u"a" + full_but_one.substr(2));
  EXPECT_EQ(fitted.caret, 3u);

  // Line breaks become blanks; the caret moves with the text before it.
  EXPECT_EQ(FitUtf16InputEdit(u"", u"один\r\nдва", 9), (Utf16InputEdit{u"один два", 8}));
  // An edit within the rules comes back as it was.
  EXPECT_EQ(FitUtf16InputEdit(u"при", u"прив" + emoji, 6),
            (Utf16InputEdit{u"прив" + emoji, 6}));
}

}  // namespace
}  // namespace besedka
