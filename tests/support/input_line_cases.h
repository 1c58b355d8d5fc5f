// Test helper: the input line's rules as a person meets them, one table of
// edits (typing, pasting, moving the caret or selecting) with what the line
// then holds and where its caret stands. The rule's own test runs the table
// on an edit control acted out over FitUtf16InputEdit; each window's tests
// run it on its own line edit, so the rule and both windows answer alike.
#pragma once

#include <string>
#include <vector>

namespace besedka::test_support {

// One thing done to the input line. Typing gives the line one UTF-16 unit
// at a time, as a toolkit hands over keys (an emoji as its two halves); a
// paste gives it the whole text at once, over the selection; a selection
// from == to moves the caret. Places are in UTF-16 units.
struct InputLineStep {
  enum class Kind { kType, kPaste, kSelect };
  Kind kind;
  std::u16string text;
  std::size_t from = 0;
  std::size_t to = 0;
};

inline InputLineStep Typed(std::u16string text) {
  return {InputLineStep::Kind::kType, std::move(text)};
}
inline InputLineStep Pasted(std::u16string text) {
  return {InputLineStep::Kind::kPaste, std::move(text)};
}
inline InputLineStep Selected(std::size_t from, std::size_t to) {
  return {InputLineStep::Kind::kSelect, {}, from, to};
}
inline InputLineStep CaretAt(std::size_t at) { return Selected(at, at); }

struct InputLineCase {
  const char* what;
  std::vector<InputLineStep> steps;  // done to an empty line
  std::u16string held;               // what the line then holds
  std::size_t caret;                 // and where its caret stands
};

inline std::u16string Times(std::u16string_view text, int times) {
  std::u16string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

inline const std::vector<InputLineCase>& InputLineCases() {
  const std::u16string emoji = u"\U0001F600";  // one character, two units
  static const std::vector<InputLineCase> cases = {
      // The limit: 255 characters, counted as code points.
      {"255 characters typed, and one more that does not go in",
       {Typed(Times(u"а", 255) + u"б")}, Times(u"а", 255), 255},
      {"two typed at the start of 254: the second is refused",
       {Typed(Times(u"а", 254)), CaretAt(0), Typed(u"бв")}, u"б" + Times(u"а", 254), 1},
      {"two typed in the middle of 254",
       {Typed(Times(u"а", 254)), CaretAt(100), Typed(u"бв")},
       Times(u"а", 100) + u"б" + Times(u"а", 154), 101},
      {"one typed at the end of 254, one more refused",
       {Typed(Times(u"а", 254)), Typed(u"бв")}, Times(u"а", 254) + u"б", 255},
      {"a paste at the start of 250 keeps what fits",
       {Typed(Times(u"а", 250)), CaretAt(0), Pasted(u"вставка")}, u"встав" + Times(u"а", 250), 5},
      {"a paste in the middle keeps what fits there",
       {Pasted(u"ab" + Times(u"я", 250)), CaretAt(1), Pasted(u"XYZW")},
       u"aXYZb" + Times(u"я", 250), 4},
      {"a paste among the same letters", {Pasted(Times(u"а", 253)), CaretAt(10), Pasted(u"аааа")},
       Times(u"а", 255), 12},
      {"256 characters pasted", {Pasted(Times(u"ж", 256))}, Times(u"ж", 255), 255},
      {"256 emoji pasted: 255 kept, in 510 units", {Pasted(Times(emoji, 256))},
       Times(emoji, 255), 510},
      {"an emoji typed as its two units at the limit does not go in",
       {Typed(Times(u"а", 255) + emoji)}, Times(u"а", 255), 255},
      {"a selection replaced by a paste", {Typed(u"красный дом"), Selected(0, 7), Pasted(u"синий")},
       u"синий дом", 5},
      // Line breaks and tabs become blanks before the limit counts.
      {"pasted line breaks", {Pasted(u"раз\r\nдва\nтри\r")}, u"раз два три ", 12},
      {"a break and a return the other way round", {Pasted(u"a\n\rb")}, u"a  b", 4},
      {"only line breaks", {Pasted(u"\r\n\n")}, u"  ", 2},
      {"a pasted break near the end, then cut", {Pasted(Times(u"ж", 250) + u"\r\nабвгд")},
       Times(u"ж", 250) + u" абвг", 255},
      {"the caret follows the joined text",
       {Pasted(u"одинdva"), CaretAt(4), Pasted(u"\r\nс\r\n")}, u"один с dva", 7},
      {"a tab", {Pasted(u"имя\tзначение")}, u"имя значение", 12},
      // Other control characters are left out, typed or pasted.
      {"C0 controls pasted", {Pasted(u"\x01" u"a\x07" u"b\x08" u"c\x1B[31md\x1F")}, u"abc[31md", 8},
      {"vertical tab and form feed", {Pasted(u"a\vb\fc")}, u"abc", 3},
      {"DEL, as Ctrl+Backspace types it into an Edit, and C1 controls",
       {Typed(u"слово\x7F"), Pasted(u"а\tб\x01\x1B\x96в")}, u"словоа бв", 9},
      {"C1 controls pasted", {Pasted(u"\x80" u"a\x85" u"b\x96" u"c\x9F")}, u"abc", 3},
      {"controls left out on either side of the caret",
       {Pasted(u"начало конец"), CaretAt(7), Pasted(u"\x01x\ty\x7F")}, u"начало x yконец", 10},
      {"left out before the limit counts",
       {Pasted(Times(u"ж", 250) + Times(u"\x1B", 10) + u"абвгд")}, Times(u"ж", 250) + u"абвгд",
       255},
      // Text that is no control stays as it is.
      {"no-break space and soft hyphen", {Pasted(u"a\xA0" u"b\xAD" u"c")}, u"a\xA0" u"b\xAD" u"c",
       5},
      {"Chinese and an emoji", {Pasted(u"你好 " + emoji)}, u"你好 " + emoji, 5},
      {"a combining accent", {Typed(u"е\u0301ж")}, u"е\u0301ж", 3},
      {"only blanks", {Typed(u"   ")}, u"   ", 3},
  };
  return cases;
}

}  // namespace besedka::test_support
