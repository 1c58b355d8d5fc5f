// Fitting an edit of the input line to its rules.
#include "window/input_line.h"

#include <algorithm>

#include "text/utf16.h"

namespace besedka {
namespace {

// proposed with each line break as one blank, and the caret moved to match.
template <typename Char>
InputEdit<Char> JoinLines(std::basic_string_view<Char> proposed, std::size_t caret) {
  InputEdit<Char> joined;
  joined.text.reserve(proposed.size());
  joined.caret = std::min(caret, proposed.size());
  std::size_t removed_before_caret = 0;
  for (std::size_t i = 0; i < proposed.size(); ++i) {
    const Char c = proposed[i];
    if (c == Char('\r') && i + 1 < proposed.size() && proposed[i + 1] == Char('\n')) {
      joined.text.push_back(Char(' '));
      if (i + 1 < joined.caret) ++removed_before_caret;
      ++i;
    } else if (c == Char('\r') || c == Char('\n')) {
      joined.text.push_back(Char(' '));
    } else {
      joined.text.push_back(c);
    }
  }
  joined.caret -= removed_before_caret;
  return joined;
}

}  // namespace

template <typename Char>
InputEdit<Char> FitInputEdit(std::basic_string_view<Char> before,
                             std::basic_string_view<Char> proposed, std::size_t caret) {
  InputEdit<Char> edit = JoinLines(proposed, caret);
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
