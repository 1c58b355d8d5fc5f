// Keeps the input line to one line of at most so many characters: a pasted
// block of lines arrives joined, and characters count as characters.
#pragma once

#include <QValidator>

namespace besedka {

// QLineEdit keeps the line breaks of pasted text (it only hides them on
// screen), and they would reach the engine as part of the phrase. This
// validator turns each line break (CR LF, CR or LF) into one blank, then cuts
// the text after max_characters characters, a character outside the Basic
// Multilingual Plane (an emoji, two UTF-16 units) counting as one, as it
// becomes one byte for the engine. It rejects nothing. QLineEdit's own
// maxLength counts UTF-16 units, so the edit's should be at least twice
// max_characters to leave the cut to the validator.
class OneLineValidator : public QValidator {
  Q_OBJECT

 public:
  OneLineValidator(int max_characters, QObject* parent);

  State validate(QString& input, int& pos) const override;

 private:
  int max_characters_;
};

}  // namespace besedka
