// Keeps the input line to one line: a pasted block of lines arrives joined.
#pragma once

#include <QValidator>

namespace besedka {

// QLineEdit keeps the line breaks of pasted text (it only hides them on
// screen), and they would reach the engine as part of the phrase. This
// validator turns each line break into one blank; it rejects nothing.
class OneLineValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;
};

}  // namespace besedka
