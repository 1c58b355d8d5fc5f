// Joining the lines of text pasted into the input line and holding it to its
// number of characters.
#include "ui/one_line_validator.h"

#include <algorithm>

#include "ui/text_bridge.h"

namespace besedka {
namespace {

// The number of UTF-16 units that the first n characters of text take.
qsizetype UnitsOfCharacters(const QString& text, int n) {
  qsizetype units = 0;
  for (int characters = 0; characters < n && units < text.size(); ++characters) {
    const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                      text[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return units;
}

}  // namespace

OneLineValidator::OneLineValidator(int max_characters, QObject* parent)
    : QValidator(parent), max_characters_(max_characters) {}

QValidator::State OneLineValidator::validate(QString& input, int& pos) const {
  if (input.contains(u'\r') || input.contains(u'\n')) {
    pos = static_cast<int>(JoinLines(input.left(pos)).size());
    input = JoinLines(input);
  }
  const qsizetype kept = UnitsOfCharacters(input, max_characters_);
  if (kept < input.size()) {
    input.truncate(kept);
    pos = static_cast<int>(std::min<qsizetype>(pos, kept));
  }
  return Acceptable;
}

}  // namespace besedka
