// The text boundary between the widgets (UTF-16) and the engine
// (Windows-1251). The input line's validator is tried with the rules' own
// table of edits, in bad_input_test.
#include <string>

#include <QtTest>

#include "cp1251_literals.h"
#include "qt/text_bridge.h"

namespace besedka {

using test_support::operator""_w;

class TextBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void toEngine_data();
  void toEngine();
  void everyByteSurvivesTheRoundTrip();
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

}  // namespace besedka

QTEST_MAIN(besedka::TextBridgeTest)
#include "text_bridge_test.moc"
