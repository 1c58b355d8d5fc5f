// Awkward input at the window: the longest line and more, characters the
// code page lacks, blanks only, control characters and pasted line breaks.
// Each is answered, and exactly what the rules say is filed and learned.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "engine/normalize.h"
#include "fixed_date_time.h"
#include "input_line_cases.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "window_harness.h"
#include "qt/main_window.h"
#include "qt/text_bridge.h"

namespace besedka {
namespace {

using test_support::operator""_w;
using Lines = std::vector<std::string>;

const char* const kFiles[] = {"Base\\Words.Dat",  "Base\\W1.Dat",        "Base\\W2.Dat",
                              "Base\\Pause.Dat",  "Base\\Povtor.Dat",    "Base\\BigString.Dat",
                              "Base\\X.Dat",      "Base\\Log.Tovrel"};

// The window over an in-memory base after one turn, привет, answered with
// "Ответ.": the next phrase is filed into "Base\W2.Dat", and no key equals
// that reply. No key stands in the knowledge file, so statements are
// answered with "Ответ." and questions with "Вопрос?".
struct Harness {
  Harness() {
    test_support::PutKnownAnswersBase(files);

    window = std::make_unique<MainWindow>(
        dialogue, errors, [this] { return std::make_unique<FileSystemWrapper>(files); });
    window->findChild<QTimer*>(QStringLiteral("IdleTimer"))->stop();
    window->Model().OnLoadingTick();
    InputLine()->setText(QStringLiteral("привет"));
    window->Model().OnSay();
    for (const char* name : kFiles) before[name] = *files.Contents(name);
    writes_before = files.writes();
    // The die shows 2: a long phrase goes on to the lists like any other.
    random.Push({1});
  }

  QLineEdit* InputLine() const {
    return window->findChild<QLineEdit*>(QStringLiteral("InputLine"));
  }

  Lines FileLines(const char* name) {
    LineStore store(&files);
    store.LoadFromFile(name);
    return store.Lines();
  }

  // Says what the input line holds and checks the turn against the rules:
  // shown and answered, the phrase filed once into "Base\W2.Dat" and added
  // as a key, no other file touched. Gives the first difference, or empty.
  QString SayAndCheck(const std::string& phrase, const std::string& reply) {
    window->Model().OnSay();
    const auto differs = [](const char* what) { return QString::fromUtf8(what); };
    if (!errors.messages.isEmpty()) return differs("an error: ") + errors.messages.join(", ");
    if (!InputLine()->text().isEmpty()) return differs("the input line was not cleared");
    const ChatView& chat = dialogue.Chat();
    if (chat.Count() != 4) return differs("the chat view does not hold two turns");
    if (chat.Get(2) != phrase) {
      return differs("shown as ") + FromEngine(chat.Get(2)) + " for " + FromEngine(phrase);
    }
    if (chat.Get(3) != reply) return differs("answered ") + FromEngine(chat.Get(3));
    if (dialogue.Transcript().Get(2) != "USER:     " + phrase) {
      return differs("recorded otherwise in the transcript");
    }
    if (FileLines("Base\\W2.Dat") != Lines{"Ответ."_w, phrase}) {
      return differs("Base\\W2.Dat does not hold the phrase once, after its line");
    }
    if (FileLines("Base\\Words.Dat") != Lines{"СЛОВА"_w, CyrUpper(phrase) + "^"}) {
      return differs("Base\\Words.Dat does not hold the one new key");
    }
    for (const char* name : kFiles) {
      const std::string name_text(name);
      if (name_text == "Base\\W2.Dat" || name_text == "Base\\Words.Dat") continue;
      if (files.Contents(name) != before[name]) return differs(name) + " changed";
    }
    if (files.writes() - writes_before != 2) return differs("more than the two saves of a turn");
    return {};
  }

  test_support::MemoryFileSystem files;
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
  test_support::RecordingErrorReporter errors;
  std::unique_ptr<MainWindow> window;
  std::map<std::string, std::string> before;
  int writes_before = 0;
};

// Types text as key presses, one character at a time.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void Paste(QLineEdit* edit, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  edit->paste();
}

QString Emoji() { return QString::fromUtf8("\xF0\x9F\x98\x80"); }  // U+1F600

class BadInputTest : public QObject {
  Q_OBJECT

 private slots:
  void eachIsAnsweredAndFiledAsTheRulesSay();
  void controlKeysTypeNothing();
  void overlongPastesAreCutToTheLine();
};

// Does a step of the shared table to the line as a person would.
void Do(QLineEdit* edit, const test_support::InputLineStep& step) {
  const QString text = FromUtf16(step.text);
  switch (step.kind) {
    case test_support::InputLineStep::Kind::kType:
      Type(edit, text);
      break;
    case test_support::InputLineStep::Kind::kPaste:
      Paste(edit, text);
      break;
    case test_support::InputLineStep::Kind::kSelect:
      edit->setSelection(static_cast<int>(step.from), static_cast<int>(step.to - step.from));
      break;
  }
}

void BadInputTest::eachIsAnsweredAndFiledAsTheRulesSay() {
  for (const auto& c : test_support::InputLineCases()) {
    Harness h;
    for (const test_support::InputLineStep& step : c.steps) Do(h.InputLine(), step);
    const QString what = QString::fromUtf8(c.what);
    QVERIFY2(Utf16Of(h.InputLine()->text()) == c.held,
             qPrintable(what + ": the line holds " + h.InputLine()->text()));
    QVERIFY2(h.InputLine()->cursorPosition() == static_cast<int>(c.caret),
             qPrintable(what + ": the caret stands at " +
                        QString::number(h.InputLine()->cursorPosition())));
    // Said as the engine takes it: a "?" for what Windows-1251 lacks, which
    // at the end makes a question.
    const std::string phrase = RepairEnd(CapitalizeFirst(ToEngine(h.InputLine()->text())));
    const QString problem =
        h.SayAndCheck(phrase, phrase.back() == '?' ? "Вопрос?"_w : "Ответ."_w);
    QVERIFY2(problem.isEmpty(), qPrintable(what + ": " + problem));
  }
}

// Keys that type no character leave the line as it was.
void BadInputTest::controlKeysTypeNothing() {
  Harness h;
  Type(h.InputLine(), QStringLiteral("да"));
  QTest::sendKeyEvent(QTest::Click, h.InputLine(), Qt::Key_unknown, QString(QChar(1)),
                      Qt::NoModifier);
  QTest::keyClick(h.InputLine(), Qt::Key_Escape);
  QTest::keyClick(h.InputLine(), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(h.InputLine()->text(), QStringLiteral("да"));
  const QString problem = h.SayAndCheck("Да."_w, "Ответ."_w);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A paste longer than the line is cut to the line's 255 places, never into
// two lines, and what remains is said and filed as it stands.
void BadInputTest::overlongPastesAreCutToTheLine() {
  QString lines;
  for (int i = 0; i < 50; ++i) lines += QStringLiteral("строка\r\n");
  QString emoji;
  for (int i = 0; i < 200; ++i) emoji += Emoji();
  for (const QString& pasted : {lines, emoji}) {
    Harness h;
    Paste(h.InputLine(), pasted);
    const std::string held = ToEngine(h.InputLine()->text());
    QVERIFY(!held.empty());
    QVERIFY(held.size() <= 255);
    QVERIFY(held.find_first_of("\r\n") == std::string::npos);
    if (pasted == emoji) QCOMPARE(held, std::string(held.size(), '?'));
    const QString problem =
        h.SayAndCheck(RepairEnd(CapitalizeFirst(held)), held.back() == '?' ? "Вопрос?"_w
                                                                             : "Ответ."_w);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
}

}  // namespace
}  // namespace besedka

QTEST_MAIN(besedka::BadInputTest)
#include "bad_input_test.moc"
