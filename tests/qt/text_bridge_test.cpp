// The text boundary between the widgets (UTF-16) and the engine
// (Windows-1251), and the input line's validator, which counts characters
// where Qt counts UTF-16 units.
#include <string>

#include <QLineEdit>
#include <QtTest>

#include "cp1251_literals.h"
#include "qt/input_line_validator.h"
#include "qt/text_bridge.h"

namespace besedka {

using test_support::operator""_w;

class TextBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void toEngine_data();
  void toEngine();
  void everyByteSurvivesTheRoundTrip();
  void inputLineJoinsInsertedLines();
  void inputLineCountsCharactersNotUnits();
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

void TextBridgeTest::inputLineJoinsInsertedLines() {
  QLineEdit edit;
  edit.setValidator(new InputLineValidator(&edit));
  edit.insert(QStringLiteral("один\nдва"));
  QCOMPARE(edit.text(), QStringLiteral("один два"));
  QCOMPARE(edit.cursorPosition(), 8);
  edit.setCursorPosition(4);
  edit.insert(QStringLiteral("\r\nс\r\n"));
  QCOMPARE(edit.text(), QStringLiteral("один с  два"));
  QCOMPARE(edit.cursorPosition(), 7);
}

void TextBridgeTest::inputLineCountsCharactersNotUnits() {
  QLineEdit edit;
  edit.setValidator(new InputLineValidator(&edit));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  edit.insert(emoji.repeated(254));
  edit.setCursorPosition(2);  // after the first emoji
  edit.insert(QStringLiteral("ab"));
  QCOMPARE(edit.text(), emoji + QStringLiteral("a") + emoji.repeated(253));
  QCOMPARE(edit.cursorPosition(), 3);
}

}  // namespace besedka

QTEST_MAIN(besedka::TextBridgeTest)
#include "text_bridge_test.moc"
