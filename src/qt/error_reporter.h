// How the window shows an error that ended one of its handlers.
#pragma once

#include <QString>

class QWidget;

namespace besedka {

// Shows a failure to the user. The program's reporter opens a modal error box
// and returns when the user has closed it (events, timer ticks included, go
// on being handled meanwhile); tests put a reporter that records messages.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;

  // message is exactly the text that the failure raised.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
};

// The application's error box: the message, an error icon and one OK button.
class MessageBoxErrorReporter : public ErrorReporter {
 public:
  void ShowError(QWidget* parent, const QString& message) override;
};

}  // namespace besedka
