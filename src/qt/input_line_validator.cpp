// Fitting each edit of the Qt input line to the input line's rules.
#include "qt/input_line_validator.h"

#include "qt/text_bridge.h"
#include "window/input_line.h"

namespace besedka {

InputLineValidator::InputLineValidator(QObject* parent) : QValidator(parent) {}

QValidator::State InputLineValidator::validate(QString& input, int& pos) const {
  const Utf16InputEdit fitted =
      FitUtf16InputEdit(Utf16Of(before_), Utf16Of(input), static_cast<std::size_t>(pos));
  if (fitted.text != Utf16Of(input)) {
    input = FromUtf16(fitted.text);
    pos = static_cast<int>(fitted.caret);
  }
  before_ = input;
  return Acceptable;
}

}  // namespace besedka
