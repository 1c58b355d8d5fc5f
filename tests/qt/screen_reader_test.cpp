// The window as a screen reader on Linux hears it: with an assistive
// technology listening, each line said reaches it as text added to the chat
// view. Run on a virtual display with an assistive-technology bus, by
// with_screen_reader_bus.sh.
#include <QAccessible>
#include <QtTest>

#include "window_harness.h"

namespace besedka {
namespace {

using test_support::Harness;

struct Insertion {
  QObject* object;
  QString text;
};

// What the accessibility bridge would have sent on.
QList<Insertion>& Insertions() {
  static QList<Insertion> insertions;
  return insertions;
}

void RecordInsertion(QAccessibleEvent* event) {
  if (event->type() == QAccessible::TextInserted) {
    Insertions().append(
        {event->object(), static_cast<QAccessibleTextInsertEvent*>(event)->textInserted()});
  }
}

}  // namespace

class ScreenReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void saidLinesReachTheScreenReader();
  void cleanupTestCase();
};

void ScreenReaderTest::initTestCase() {
  // Qt serves assistive technologies once its bridge has found the bus.
  QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
  QAccessible::installUpdateHandler(RecordInsertion);
}

void ScreenReaderTest::cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

void ScreenReaderTest::saidLinesReachTheScreenReader() {
  Harness h;
  h.Show();
  Insertions().clear();
  h.InputLine()->setText(QStringLiteral("привет"));
  h.SayButton()->click();
  QStringList added;
  for (const Insertion& insertion : Insertions()) {
    if (insertion.object == h.ChatView()) added << insertion.text;
  }
  // Each line arrives as its own text, the reply after the user's line.
  QVERIFY2(added.indexOf(QStringLiteral("Привет.")) >= 0, qPrintable(added.join(u'|')));
  QVERIFY2(added.indexOf(QStringLiteral("Ответ.")) > added.indexOf(QStringLiteral("Привет.")),
           qPrintable(added.join(u'|')));
}

}  // namespace besedka

QTEST_MAIN(besedka::ScreenReaderTest)
#include "screen_reader_test.moc"
