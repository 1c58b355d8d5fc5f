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

    window = std::make_unique<MainWindow>(dialogue, errors);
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

std::string Repeated(std::string_view utf8_char, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += Utf8ToCp1251(utf8_char);
  return text;
}

QString Emoji() { return QString::fromUtf8("\xF0\x9F\x98\x80"); }  // U+1F600

class BadInputTest : public QObject {
  Q_OBJECT

 private slots:
  void eachIsAnsweredAndFiledAsTheRulesSay();
  void overlongPastesAreCutToTheLine();
};

void BadInputTest::eachIsAnsweredAndFiledAsTheRulesSay() {
  const struct {
    const char* what;
    std::function<void(QLineEdit*)> enter;
    QString held;        // what the input line then holds
    std::string phrase;  // as shown and filed
    std::string reply;
  } kCases[] = {
      {"255 characters typed, and one more that does not go in",
       [](QLineEdit* edit) {
         Type(edit, QString(254, QChar(u'а')) + QStringLiteral("бв"));
       },
       QString(254, QChar(u'а')) + QStringLiteral("б"),
       "А"_w + Repeated("а", 253) + "б."_w, "Ответ."_w},
      // Wherever the caret stands, the line keeps what it held and the
      // first character typed; the second is refused.
      {"two typed at the start of 254",
       [](QLineEdit* edit) {
         Type(edit, QString(254, QChar(u'а')));
         edit->home(false);
         Type(edit, QStringLiteral("бв"));
       },
       QStringLiteral("б") + QString(254, QChar(u'а')),
       "Б"_w + Repeated("а", 254) + "."_w, "Ответ."_w},
      {"two typed in the middle of 254",
       [](QLineEdit* edit) {
         Type(edit, QString(254, QChar(u'а')));
         edit->setCursorPosition(100);
         Type(edit, QStringLiteral("бв"));
       },
       QString(100, QChar(u'а')) + QStringLiteral("б") + QString(154, QChar(u'а')),
       "А"_w + Repeated("а", 99) + "б"_w + Repeated("а", 154) + "."_w, "Ответ."_w},
      {"a paste at the start of 250 keeps what fits",
       [](QLineEdit* edit) {
         Type(edit, QString(250, QChar(u'а')));
         edit->home(false);
         Paste(edit, QStringLiteral("вставка"));
       },
       QStringLiteral("встав") + QString(250, QChar(u'а')),
       "Встав"_w + Repeated("а", 250) + "."_w, "Ответ."_w},
      {"256 characters pasted", [](QLineEdit* edit) { Paste(edit, QString(256, QChar(u'ж'))); },
       QString(255, QChar(u'ж')), "Ж"_w + Repeated("ж", 254) + ".", "Ответ."_w},
      // An emoji is one character, as it is one byte for the engine.
      {"255 emoji pasted, all of them", [](QLineEdit* edit) { Paste(edit, Emoji().repeated(256)); },
       Emoji().repeated(255), std::string(255, '?'), "Вопрос?"_w},
      // The break becomes a blank before the line is cut to its 255 places.
      {"a pasted break near the end",
       [](QLineEdit* edit) { Paste(edit, QString(250, QChar(u'ж')) + "\r\nабвгд"); },
       QString(250, QChar(u'ж')) + " абвг", "Ж"_w + Repeated("ж", 249) + " абвг."_w, "Ответ."_w},
      {"an emoji", [](QLineEdit* edit) { Paste(edit, "смайлик " + Emoji() + " тут"); },
       "смайлик " + Emoji() + " тут", "Смайлик ? тут."_w, "Ответ."_w},
      // The "?" it becomes is the last character: the phrase is a question.
      {"an emoji at the end", [](QLineEdit* edit) { Paste(edit, "ну " + Emoji()); },
       "ну " + Emoji(), "Ну ?"_w, "Вопрос?"_w},
      {"Chinese", [](QLineEdit* edit) { Paste(edit, QStringLiteral("你好 мир")); },
       QStringLiteral("你好 мир"), "?? мир."_w, "Ответ."_w},
      {"a combining accent",
       [](QLineEdit* edit) { Type(edit, QString::fromUtf8("е\xCC\x81ж")); },
       QString::fromUtf8("е\xCC\x81ж"), "Е?ж."_w, "Ответ."_w},
      {"only blanks", [](QLineEdit* edit) { Type(edit, QStringLiteral("   ")); },
       QStringLiteral("   "), "   .", "Ответ."_w},
      {"control keys, which type nothing",
       [](QLineEdit* edit) {
         Type(edit, QStringLiteral("да"));
         QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(QChar(1)),
                             Qt::NoModifier);
         QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(QChar(0x7F)),
                             Qt::NoModifier);
         QTest::keyClick(edit, Qt::Key_Escape);
         QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
       },
       QStringLiteral("да"), "Да."_w, "Ответ."_w},
      // Pasted, they are left out, as typing them puts nothing in; a tab
      // becomes a blank.
      {"control characters pasted",
       [](QLineEdit* edit) {
         QString text = QStringLiteral("а");
         text += QChar(0);
         text += QStringLiteral("б\tв\x01г\x7f");
         text += QChar(0x96);
         text += QStringLiteral("д");
         Paste(edit, text);
       },
       QStringLiteral("аб вгд"), "Аб вгд."_w, "Ответ."_w},
      {"pasted line breaks",
       [](QLineEdit* edit) { Paste(edit, QStringLiteral("раз\r\nдва\nтри\r")); },
       QStringLiteral("раз два три "), "Раз два три ."_w, "Ответ."_w},
      {"only line breaks pasted", [](QLineEdit* edit) { Paste(edit, QStringLiteral("\r\n\n")); },
       QStringLiteral("  "), "  .", "Ответ."_w},
  };
  for (const auto& c : kCases) {
    Harness h;
    c.enter(h.InputLine());
    QVERIFY2(h.InputLine()->text() == c.held,
             qPrintable(QString::fromUtf8(c.what) + ": the line holds " + h.InputLine()->text()));
    const QString problem = h.SayAndCheck(c.phrase, c.reply);
    QVERIFY2(problem.isEmpty(), qPrintable(QString::fromUtf8(c.what) + ": " + problem));
  }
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
