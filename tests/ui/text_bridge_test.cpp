// The text boundary between the widgets (Unicode) and the engine
// (Windows-1251), and the input line's joining of pasted lines.
#include <string>

#include <QLineEdit>
#include <QtTest>

#include "cp1251_literals.h"
#include "ui/one_line_validator.h"
#include "ui/text_bridge.h"

namespace besedka {

using testing::operator""_w;

class TextBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void toEngine_data();
  void toEngine();
  void everyByteSurvivesTheRoundTrip();
  void joinLines_data();
  void joinLines();
  void inputLineJoinsInsertedLines();
};

void TextBridgeTest::toEngine_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("Russian") << QStringLiteral("Привет, Ёжик! ё")
                           << QByteArray::fromStdString("Привет, Ёжик! ё"_w);
  QTest::newRow("code page punctuation") << QStringLiteral("«€—№»")
                                         << QByteArray("\xAB\x88\x97\xB9\xBB");
  QTest::newRow("no byte for it") << QStringLiteral("a中b") << QByteArray("a?b");
  QTest::newRow("outside the BMP is one character")
      << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
  QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"))
                                  << QByteArray("x?y");
  QTest::newRow("empty") << QString() << QByteArray();
}

void TextBridgeTest::toEngine() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(QByteArray::fromStdString(ToEngine(text)), bytes);
}

void TextBridgeTest::everyByteSurvivesTheRoundTrip() {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString shown = FromEngine(all);
  QCOMPARE(shown.size(), qsizetype(255));
  QCOMPARE(ToEngine(shown), all);
  QCOMPARE(FromEngine("Ёж"_w), QStringLiteral("Ёж"));
}

void TextBridgeTest::joinLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("joined");
  QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
  QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
  QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
  QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << QStringLiteral("a  b");
  QTest::newRow("trailing break") << QStringLiteral("a\r\n") << QStringLiteral("a ");
  QTest::newRow("one line") << QStringLiteral("a b") << QStringLiteral("a b");
}

void TextBridgeTest::joinLines() {
  QFETCH(QString, text);
  QFETCH(QString, joined);
  QCOMPARE(JoinLines(text), joined);
}

void TextBridgeTest::inputLineJoinsInsertedLines() {
  QLineEdit edit;
  edit.setValidator(new OneLineValidator(255, &edit));
  edit.insert(QStringLiteral("один\nдва"));
  QCOMPARE(edit.text(), QStringLiteral("один два"));
  QCOMPARE(edit.cursorPosition(), 8);
  edit.setCursorPosition(4);
  edit.insert(QStringLiteral("\r\nс\r\n"));
  QCOMPARE(edit.text(), QStringLiteral("один с  два"));
  QCOMPARE(edit.cursorPosition(), 7);
}

}  // namespace besedka

QTEST_MAIN(besedka::TextBridgeTest)
#include "text_bridge_test.moc"
