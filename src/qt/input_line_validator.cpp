// Fitting each edit of the Qt input line to the input line's rules.
#include "qt/input_line_validator.h"

#include "qt/text_bridge.h"
#include "window/input_line.h"

namespace besedka {

InputLineValidator::InputLineValidator(QObject* parent) : QValidator(parent) {}

QValidator::State InputLineValidator::validate(QString& input, int& pos) const {
  const std::u32string proposed = ToCodePoints(input);
  const InputEdit<char32_t> fitted = FitInputEdit<char32_t>(
      ToCodePoints(before_), proposed, CodePointsBefore(input, pos));
  if (fitted.text != proposed) {
    input = FromCodePoints(fitted.text);
    pos = static_cast<int>(UnitsBefore(input, fitted.caret));
  }
  before_ = input;
  return Acceptable;
}

}  // namespace besedka
