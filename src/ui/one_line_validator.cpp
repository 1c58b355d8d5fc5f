// Joining the lines of text pasted into the input line.
#include "ui/one_line_validator.h"

#include "ui/text_bridge.h"

namespace besedka {

QValidator::State OneLineValidator::validate(QString& input, int& pos) const {
  if (input.contains(u'\r') || input.contains(u'\n')) {
    pos = static_cast<int>(JoinLines(input.left(pos)).size());
    input = JoinLines(input);
  }
  return Acceptable;
}

}  // namespace besedka
