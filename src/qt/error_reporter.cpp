// The application's modal error box.
#include "qt/error_reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace besedka {

void MessageBoxErrorReporter::ShowError(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QApplication::applicationName(), message);
}

}  // namespace besedka
