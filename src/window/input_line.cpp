// Fitting an edit of the input line to its rules.
#include "window/input_line.h"

#include <algorithm>

#include "text/cp1251.h"
#include "text/utf16.h"

namespace besedka {
namespace {

// What a character of the input line is to the rules.
enum class Kind { kText, kBlank, kLeftOut };

// Tabs and line breaks separate words, so each stays as one blank; the other
// control characters (C0, DEL and the C1 controls U+0080 to U+009F) have no
// place in a phrase: nothing shows them, and in the files they would be
// bytes no one can see or type again.
Kind KindOf(char32_t c) {
  if (c == U'\t' || c == U'\r' || c == U'\n') return Kind::kBlank;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Kind::kLeftOut;
  return Kind::kText;
}

// A Windows-1251 byte is judged by its character: 0x80 to 0x9F are letters
// and signs there, all but the undefined 0x98.
Kind KindOf(char byte) { return KindOf(Cp1251ToUnicode(static_cast<unsigned char>(byte))); }

// proposed with each tab and line break (CR LF counting as one) as one blank
// and the other control characters left out, the caret moved to match.
template <typename Char>
InputEdit<Char> KeepToCharacterRules(std::basic_string_view<Char> proposed, std::size_t caret) {
  caret = std::min(caret, proposed.size());
  InputEdit<Char> kept;
  kept.text.reserve(proposed.size());
  for (std::size_t i = 0; i < proposed.size();) {
    if (i == caret) kept.caret = kept.text.size();
    std::size_t next = i + 1;
    if (proposed[i] == Char('\r') && next < proposed.size() && proposed[next] == Char('\n')) {
      ++next;
    }
    switch (KindOf(proposed[i])) {
      case Kind::kText:
        kept.text.push_back(proposed[i]);
        break;
      case Kind::kBlank:
        kept.text.push_back(Char(' '));
        break;
      case Kind::kLeftOut:
        break;
    }
    // A caret between CR and LF stands after their blank.
    if (caret > i && caret < next) kept.caret = kept.text.size();
    i = next;
  }
  if (caret == proposed.size()) kept.caret = kept.text.size();
  return kept;
}

}  // namespace

template <typename Char>
InputEdit<Char> FitInputEdit(std::basic_string_view<Char> before,
                             std::basic_string_view<Char> proposed, std::size_t caret) {
  InputEdit<Char> edit = KeepToCharacterRules(proposed, caret);
  const std::basic_string_view<Char> text = edit.text;
  if (text.size() <= kInputLineLimit) return edit;
  const std::size_t excess = text.size() - kInputLineLimit;

  // An insertion at the caret leaves what stood after it untouched: the text
  // after the caret is the end of before, and the inserted run starts where
  // before and the new text part.
  const std::basic_string_view<Char> after_caret = text.substr(edit.caret);
  if (before.size() >= after_caret.size() && before.ends_with(after_caret)) {
    const std::size_t limit = std::min(edit.caret, before.size() - after_caret.size());
    std::size_t start = 0;
    while (start < limit && before[start] == text[start]) ++start;
    const std::size_t inserted = edit.caret - start;
    if (inserted >= excess) {
      edit.text.erase(edit.caret - excess, excess);
      edit.caret -= excess;
      return edit;
    }
  }
  edit.text.resize(kInputLineLimit);
  edit.caret = std::min(edit.caret, kInputLineLimit);
  return edit;
}

template InputEdit<char> FitInputEdit(std::string_view, std::string_view, std::size_t);
template InputEdit<char32_t> FitInputEdit(std::u32string_view, std::u32string_view,
                                          std::size_t);

Utf16InputEdit FitUtf16InputEdit(std::u16string_view before, std::u16string_view proposed,
                                 std::size_t caret) {
  const std::u32string proposed_code_points = Utf16ToCodePoints(proposed);
  const InputEdit<char32_t> fitted = FitInputEdit<char32_t>(
      Utf16ToCodePoints(before), proposed_code_points, CodePointsBefore(proposed, caret));
  Utf16InputEdit edit;
  edit.text = fitted.text == proposed_code_points ? std::u16string(proposed)
                                                  : CodePointsToUtf16(fitted.text);
  edit.caret = UnitsBefore(edit.text, fitted.caret);
  return edit;
}

}  // namespace besedka
