// The Qt window under test: its engine over an in-memory phrase base, an
// error reporter that records instead of opening boxes, and ways to reach
// the window's controls and type into them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "text/cp1251.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "qt/error_reporter.h"
#include "qt/main_window.h"

namespace besedka::test_support {

// Records each message instead of opening a box.
class RecordingErrorReporter : public ErrorReporter {
 public:
  void ShowError(QWidget* /*parent*/, const QString& message) override { messages << message; }
  QStringList messages;
};

using test_support::CrLfLines;
using test_support::W;

// Types text as key presses, one character at a time (QTest::keyClicks
// cannot type letters outside Latin-1).
inline void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The window with its engine over an in-memory base in which statements get
// "Ответ." and questions "Вопрос?".
struct Harness {
  Harness() { test_support::PutKnownAnswersBase(files); }

  // Creates the window; the idle timer is stopped, so that only the test
  // passes time.
  MainWindow& Create() {
    window = std::make_unique<MainWindow>(
        dialogue, errors, [this] { return std::make_unique<FileSystemWrapper>(files); });
    Child<QTimer>("IdleTimer")->stop();
    return *window;
  }
  MainWindow& Start() {
    Create();
    window->Model().OnLoadingTick();
    return *window;
  }
  // Started, shown and active, as the user sees it.
  MainWindow& Show() {
    Start();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("window not active");
    return *window;
  }

  template <typename T>
  T* Child(const char* name) const {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
  }
  QLineEdit* InputLine() const { return Child<QLineEdit>("InputLine"); }
  QTextEdit* ChatView() const { return Child<QTextEdit>("ChatView"); }
  QToolButton* SayButton() const { return Child<QToolButton>("SayButton"); }
  QAction* Action(const char* name) const { return Child<QAction>(name); }
  QString Panel(const char* name) const { return Child<QLabel>(name)->text(); }

  // The chat view as drawn: each line's text and colour.
  struct ShownLine {
    QString text;
    QColor colour;
    bool operator==(const ShownLine&) const = default;
  };
  std::vector<ShownLine> Shown() const {
    std::vector<ShownLine> lines;
    const QTextDocument* document = ChatView()->document();
    if (document->isEmpty()) return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      lines.push_back({block.text(), block.charFormat().foreground().color()});
    }
    return lines;
  }

  MemoryFileSystem files;
  ScriptedRandom random;
  FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
  RecordingErrorReporter errors;
  std::unique_ptr<MainWindow> window;
};

}  // namespace besedka::test_support
