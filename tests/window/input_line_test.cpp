// The input line's rules: 255 characters at most, line breaks and tabs as
// blanks, no other control characters, and an edit past the limit keeps what
// was there and what fits of the new.
#include "window/input_line.h"

#include <gtest/gtest.h>

#include <string>

#include "window/farewell_drift.h"

namespace besedka {
namespace {

using Edit = InputEdit<char32_t>;

// The line after inserting `inserted` at `at` into `before`, as an edit
// control proposes it: the caret just after the inserted text.
Edit Insert(const std::u32string& before, std::size_t at, const std::u32string& inserted) {
  std::u32string proposed = before;
  proposed.insert(at, inserted);
  return FitInputEdit<char32_t>(before, proposed, at + inserted.size());
}

std::u32string Repeat(char32_t c, std::size_t n) { return std::u32string(n, c); }

TEST(InputLineTest, AtTheLimitTypingKeepsWhatWasTypedWhereverTheCaret) {
  const std::u32string full_but_one = Repeat(U'а', 200) + Repeat(U'б', 54);
  for (const std::size_t caret : {std::size_t{0}, std::size_t{100}, std::size_t{254}}) {
    const Edit first = Insert(full_but_one, caret, U"x");
    ASSERT_EQ(first.text.size(), 255u) << caret;
    EXPECT_EQ(first.text[caret], U'x') << caret;
    EXPECT_EQ(first.caret, caret + 1);
    // The second character is refused; nothing at the end goes.
    const Edit second = Insert(first.text, first.caret, U"y");
    EXPECT_EQ(second, first) << caret;
  }
}

TEST(InputLineTest, PasteKeepsWhatFitsAtTheCaret) {
  const struct {
    const char* what;
    std::u32string before;
    std::size_t at;
    std::u32string pasted;
    std::u32string expected;
    std::size_t caret;
  } cases[] = {
      {"into an empty line", U"", 0, Repeat(U'ж', 300), Repeat(U'ж', 255), 255},
      {"at the start of a long line", Repeat(U'а', 250), 0, U"12345678",
       U"12345" + Repeat(U'а', 250), 5},
      {"in the middle", U"ab" + Repeat(U'я', 250), 1, U"XYZW",
       U"aXYZb" + Repeat(U'я', 250), 4},
      {"with room for all", U"ab", 1, U"XY", U"aXYb", 3},
      // Repeated letters do not confuse where the paste went.
      {"among the same letters", Repeat(U'а', 253), 10, U"аааа", Repeat(U'а', 255), 12},
      {"emoji count one each", U"", 0, Repeat(U'\U0001F600', 256), Repeat(U'\U0001F600', 255),
       255},
  };
  for (const auto& c : cases) {
    const Edit edit = Insert(c.before, c.at, c.pasted);
    EXPECT_EQ(edit.text, c.expected) << c.what;
    EXPECT_EQ(edit.caret, c.caret) << c.what;
  }
}

TEST(InputLineTest, LineBreaksBecomeBlanksBeforeTheLimitCounts) {
  const struct {
    std::u32string pasted;
    std::u32string expected;
  } cases[] = {
      {U"a\nb", U"a b"},   {U"a\r\nb", U"a b"},   {U"a\rb", U"a b"},
      {U"a\n\rb", U"a  b"}, {U"a\r\n", U"a "},    {U"\r\n\n", U"  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Insert(U"", 0, c.pasted), (Edit{c.expected, c.expected.size()}));
  }
  // The caret follows the joined text.
  EXPECT_EQ(Insert(U"одинdva", 4, U"\r\nс\r\n"), (Edit{U"один с dva", 7}));
  // A break near the limit is one blank, so one more letter fits.
  const Edit edit = Insert(U"", 0, Repeat(U'ж', 250) + U"\r\nабвгд");
  EXPECT_EQ(edit.text, Repeat(U'ж', 250) + U" абвг");
}

TEST(InputLineTest, ControlCharactersAreLeftOutAndATabIsABlank) {
  const struct {
    const char* what;
    std::u32string pasted;
    std::u32string expected;
  } cases[] = {
      {"NUL", std::u32string(U"да") + U'\0' + U"нет", U"данет"},
      {"only NULs", std::u32string(3, U'\0'), U""},
      {"C0 controls", U"\x01" U"a\x07" U"b\x08" U"c\x1B[31md\x1F", U"abc[31md"},
      {"vertical tab and form feed", U"a\vb\fc", U"abc"},
      {"DEL, as Ctrl+Backspace types it into an Edit", U"слово\x7F", U"слово"},
      {"C1 controls", U"\x80" U"a\x85" U"b\x96" U"c\x9F", U"abc"},
      {"a tab", U"имя\tзначение", U"имя значение"},
      {"tabs and breaks", U"\t\r\n\t", U"   "},
      // Next to the controls: characters that are text.
      {"no-break space and soft hyphen", U"a\xA0" U"b\xAD" U"c", U"a\xA0" U"b\xAD" U"c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Insert(U"", 0, c.pasted), (Edit{c.expected, c.expected.size()})) << c.what;
  }
  // The caret follows what was kept, on either side of it.
  EXPECT_EQ(Insert(U"начало конец", 7, U"\x01" U"x\ty\x7F"), (Edit{U"начало x yконец", 10}));
  // Left out before the limit counts: what is kept of a paste fits.
  const Edit edit = Insert(U"", 0, Repeat(U'ж', 250) + Repeat(U'\x1B', 10) + U"абвгд");
  EXPECT_EQ(edit.text, Repeat(U'ж', 250) + U"абвгд");
}

TEST(InputLineTest, TextSetWholeKeepsItsFirstCharacters) {
  // Not an insertion at the caret: the caret at the start of new text.
  const std::u32string set = Repeat(U'к', 300);
  const Edit edit = FitInputEdit<char32_t>(U"другое", set, 0);
  EXPECT_EQ(edit.text, Repeat(U'к', 255));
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

TEST(FarewellDriftTest, EachStepMovesAndShrinksDownToTheSmallest) {
  const struct {
    Box frame;
    Size smallest;
    Box next;
  } cases[] = {
      {{300, 200, 569, 407}, {120, 30}, {297, 198, 559, 399}},
      {{0, 0, 125, 35}, {120, 30}, {-3, -2, 120, 30}},
      {{-10, -5, 120, 30}, {120, 30}, {-13, -7, 120, 30}},
      {{5, 5, 300, 31}, {120, 30}, {2, 3, 290, 30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextFarewellFrame(c.frame, c.smallest), c.next);
  }
}

}  // namespace
}  // namespace besedka
