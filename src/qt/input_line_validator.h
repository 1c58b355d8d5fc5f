// Keeps the Qt input line to the rules of the input line as the user types
// and pastes: one line of at most 255 characters.
#pragma once

#include <QString>
#include <QValidator>

namespace besedka {

// QLineEdit keeps the line breaks of pasted text (it only hides them on
// screen), counts its length in UTF-16 units (an emoji takes two) and cuts
// at the end of the text. This validator applies FitInputEdit instead: each
// line break becomes one blank, a character outside the Basic Multilingual
// Plane counts as one, and an edit past the limit keeps only what fits of
// the inserted text, at the caret. It rejects nothing. The edit's own
// maxLength should stay at its default, far above the limit.
class InputLineValidator : public QValidator {
  Q_OBJECT

 public:
  explicit InputLineValidator(QObject* parent);

  State validate(QString& input, int& pos) const override;

 private:
  // What the line held after the last edit: the edit is told apart from it.
  mutable QString before_;
};

}  // namespace besedka
