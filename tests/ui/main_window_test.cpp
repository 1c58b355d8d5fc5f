// The main window driven as a user and its timers drive it: start-up, the
// input controls, the commands, idle remarks, the farewell and the exit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "base/rich_text.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "ui/error_reporter.h"
#include "ui/main_window.h"

namespace besedka {
namespace {

using testing::FixedDateTime;
using testing::MemoryFileSystem;
using testing::ScriptedRandom;
using testing::operator""_w;

// Records each message instead of opening a box. while_open stands for what
// the event loop does behind a modal box: timers go on ticking.
class CapturingReporter : public ErrorReporter {
 public:
  void ShowError(QWidget* /*parent*/, const QString& message) override {
    messages << message;
    if (while_open) while_open();
  }

  QStringList messages;
  std::function<void()> while_open;
};

std::string Lines(std::initializer_list<std::string_view> utf8_lines) {
  std::string text;
  for (std::string_view line : utf8_lines) text += Utf8ToCp1251(line) + "\r\n";
  return text;
}

// A phrase base in which every reply is known in advance: no key to find, so
// statements get "Ответ." and questions "Вопрос?".
void PutBase(MemoryFileSystem& files) {
  files.Put("Base\\Words.Dat", Lines({"СЛОВА"}));
  files.Put("Base\\W1.Dat", Lines({"Вопрос?"}));
  files.Put("Base\\W2.Dat", Lines({"Ответ."}));
  files.Put("Base\\Pause.Dat", Lines({"Пауза."}));
  files.Put("Base\\Povtor.Dat", Lines({"Повтор."}));
  files.Put("Base\\BigString.Dat", Lines({"Длинно."}));
  files.Put("Base\\X.Dat", Lines({"Грубо."}));
  files.Put("Base\\Log.Tovrel", "");
}

// Types text as key presses, one character at a time (QTest::keyClicks
// cannot type letters outside Latin-1).
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The window with its engine over an in-memory base.
struct Harness {
  Harness() { PutBase(files); }

  // Creates the window and runs its loading sequence. The idle timer is
  // stopped: tests run its handler themselves, with scripted draws.
  TForm1& Create() {
    form = std::make_unique<TForm1>(dialogue, errors);
    Timer("Timer2")->stop();
    return *form;
  }
  TForm1& Start() {
    Create();
    form->Timer3Timer();
    return *form;
  }
  // Started, shown and active, as the user sees it.
  TForm1& Show() {
    Start();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
    return *form;
  }

  template <typename T>
  T* Child(const char* name) const {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
  }
  QLineEdit* Edit1() const { return Child<QLineEdit>("Edit1"); }
  QTextEdit* RichEdit1() const { return Child<QTextEdit>("RichEdit1"); }
  QToolButton* SpeedButton1() const { return Child<QToolButton>("SpeedButton1"); }
  QAction* Action(const char* name) const { return Child<QAction>(name); }
  QTimer* Timer(const char* name) const { return Child<QTimer>(name); }
  QString Panel(int i) const { return Child<QLabel>(i == 0 ? "Panel0" : "Panel1")->text(); }

  // The chat view as shown: each line's text and whether it is red.
  struct ShownLine {
    QString text;
    bool red;
    bool operator==(const ShownLine&) const = default;
  };
  std::vector<ShownLine> Shown() const {
    std::vector<ShownLine> lines;
    const QTextDocument* document = RichEdit1()->document();
    if (document->isEmpty()) return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      const QColor colour = block.charFormat().foreground().color();
      lines.push_back({block.text(), colour == QColor(255, 0, 0)});
    }
    return lines;
  }

  std::vector<std::string> LogLines() const {
    return ReadRichTextLines(files.Contents("Base\\Log.Tovrel").value_or(""));
  }

  MemoryFileSystem files;
  ScriptedRandom random;
  FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
  CapturingReporter errors;
  std::unique_ptr<TForm1> form;
};

// The farewell moves and shrinks the frame.
QRect Frame(const TForm1& form) { return form.frameGeometry(); }

// Far enough from the desktop's left and top edges that 80 steps of the
// farewell stay on it (the offscreen platform shifts windows that leave it).
void PlaceForFarewell(TForm1& form) {
  form.move(300, 200);
  QTRY_COMPARE(Frame(form).topLeft(), QPoint(300, 200));
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void windowIsBuiltAsDesigned();
  void windowOpensCentredAtItsSize();
  void resizingMovesOnlyTheStatusBar();

  void startUpShowsTheLearnedPhrases_data();
  void startUpShowsTheLearnedPhrases();
  void failedLoadsAreReportedOnceAndRetried();

  void typingEnablesSayAndInsert();
  void insertAndTheButtonSayThePhrase();
  void enterSaysNothing();
  void insertSaysWhateverTheButtonState();
  void pastedLinesReachTheEngineAsOne();
  void failedTurnKeepsThePhrase();
  void focusReturnsToTheInputLine();
  void newDialogueClearsTheScreen();

  void idleRemarkIsRedAndNotRecorded();
  void failingIdleRemarksDoNotStack();

  void exitWritesTheLogAndCloses();
  void failedExitKeepsTheWindowOpen();
  void closingWritesNoBlock();

  void farewellDriftsAwayAndExits();
  void farewellStopsAfterAFailedExit();
};

void MainWindowTest::windowIsBuiltAsDesigned() {
  Harness h;
  TForm1& form = h.Create();
  QCOMPARE(form.windowTitle(), QStringLiteral("Разработчик: Бравтуш. v1.20"));
  QCOMPARE(form.Tag, 0);

  const struct {
    const char* name;
    QRect geometry;
  } kPlaces[] = {
      {"TabControl1", {0, 0, 561, 313}},  {"RichEdit1", {3, 5, 554, 304}},
      {"TabControl2", {0, 312, 561, 30}}, {"Edit1", {3, 5, 462, 21}},
      {"SpeedButton1", {469, 5, 89, 22}},
  };
  for (const auto& place : kPlaces) {
    QWidget* widget = h.Child<QWidget>(place.name);
    QCOMPARE(widget->geometry(), place.geometry);
  }
  QCOMPARE(h.RichEdit1()->parentWidget()->objectName(), QStringLiteral("TabControl1"));
  QCOMPARE(h.Edit1()->parentWidget()->objectName(), QStringLiteral("TabControl2"));

  QVERIFY(h.RichEdit1()->isReadOnly());
  QCOMPARE(h.RichEdit1()->lineWrapMode(), QTextEdit::WidgetWidth);
  h.Edit1()->insert(QString(300, QChar(u'x')));
  QCOMPARE(h.Edit1()->text(), QString(255, QChar(u'x')));
  h.Edit1()->clear();
  QCOMPARE(h.SpeedButton1()->text(), QStringLiteral("Сказать"));
  QCOMPARE(h.SpeedButton1()->focusPolicy(), Qt::NoFocus);
  QVERIFY(h.SpeedButton1()->autoRaise());

  auto* menu = h.Child<QMenu>("N1");
  QCOMPARE(menu->title(), QStringLiteral("Система"));
  QCOMPARE(h.Child<QMenuBar>("MainMenu1")->actions(), QList<QAction*>{menu->menuAction()});
  const QList<QAction*> items = menu->actions();
  QCOMPARE(items.size(), 3);
  QCOMPARE(items[0], h.Action("N2"));
  QCOMPARE(items[0]->text(), QStringLiteral("Новый диалог"));
  QVERIFY(items[1]->isSeparator());
  QCOMPARE(items[2], h.Action("N4"));
  QCOMPARE(items[2]->text(), QStringLiteral("Выход"));
  // Insert belongs to the window, not to a visible menu item.
  QAction* insert = h.Action("N3");
  QCOMPARE(insert->shortcut(), QKeySequence(Qt::Key_Insert));
  QVERIFY(form.actions().contains(insert));
  QVERIFY(!items.contains(insert));

  auto* status = h.Child<QStatusBar>("StatusBar1");
  QVERIFY(status->isSizeGripEnabled());
  QCOMPARE(h.Child<QLabel>("Panel0")->width(), 150);
  QCOMPARE(h.Child<QLabel>("Panel1")->minimumWidth(), 50);
  QVERIFY(h.Panel(0).isEmpty());
  QVERIFY(h.Panel(1).isEmpty());

  QCOMPARE(h.Timer("Timer2")->interval(), 1000);
  QVERIFY(h.Timer("Timer3")->isActive());
  QVERIFY(!h.Timer("Timer4")->isActive());
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::windowOpensCentredAtItsSize() {
  Harness h;
  TForm1& form = h.Show();
  QTRY_COMPARE(Frame(form).size(), QSize(569, 407));
  const QRect desktop = form.screen()->availableGeometry();
  QVERIFY(qAbs(Frame(form).center().x() - desktop.center().x()) <= 1);
  QVERIFY(qAbs(Frame(form).center().y() - desktop.center().y()) <= 1);
}

void MainWindowTest::resizingMovesOnlyTheStatusBar() {
  Harness h;
  TForm1& form = h.Show();
  auto* status = h.Child<QStatusBar>("StatusBar1");
  for (QSize size : {QSize(700, 500), QSize(400, 300)}) {
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    QCOMPARE(h.Child<QWidget>("TabControl1")->geometry(), QRect(0, 0, 561, 313));
    QCOMPARE(h.Child<QWidget>("TabControl2")->geometry(), QRect(0, 312, 561, 30));
    QCOMPARE(h.RichEdit1()->geometry(), QRect(3, 5, 554, 304));
    QCOMPARE(status->geometry().bottom(), form.height() - 1);
    QCOMPARE(status->width(), form.width());
  }
}

void MainWindowTest::startUpShowsTheLearnedPhrases_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<QString>("shown");
  QTest::newRow("101 lines") << 101 << QStringLiteral("100");
  QTest::newRow("line 0 alone") << 1 << QStringLiteral("0");
  QTest::newRow("empty file") << 0 << QStringLiteral("-1");
}

void MainWindowTest::startUpShowsTheLearnedPhrases() {
  QFETCH(int, lines);
  QFETCH(QString, shown);
  Harness h;
  std::string words;
  for (int i = 0; i < lines; ++i) words += "КЛЮЧ"_w + std::to_string(i) + "^Ответ.^"_w + "\r\n";
  h.files.Put("Base\\Words.Dat", words);

  h.Create();
  QVERIFY(h.Edit1()->isReadOnly() == false);
  h.form->Timer3Timer();

  QCOMPARE(h.Panel(0), QStringLiteral("Загрузка окончена"));
  QCOMPARE(h.Panel(1), QStringLiteral("Загружено фраз выученных программой: ") + shown);
  QVERIFY(!h.Edit1()->isReadOnly());
  QVERIFY(!h.Timer("Timer3")->isActive());
  // The sequence enabled the button, but the input line is empty.
  QVERIFY(!h.SpeedButton1()->isEnabled());
  QVERIFY(!h.Action("N3")->isEnabled());
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::failedLoadsAreReportedOnceAndRetried() {
  Harness h;
  h.files.Remove("Base\\Words.Dat");
  // The creation's box is open before the event loop first runs; the loading
  // timer, ticking behind it, must not spin at a zero interval meanwhile.
  int interval_behind_box = -1;
  h.errors.while_open = [&interval_behind_box] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* form = qobject_cast<TForm1*>(widget)) {
        QTest::qWait(50);
        interval_behind_box = form->findChild<QTimer*>(QStringLiteral("Timer3"))->interval();
      }
    }
  };
  h.Create();
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Words.dat")});
  QCOMPARE(interval_behind_box, 1000);
  QVERIFY(h.Panel(0).isEmpty());

  // Behind the open box the timer ticks on; those ticks open no second box.
  h.errors.while_open = [&h] {
    h.form->Timer3Timer();
    h.form->Timer3Timer();
  };
  h.form->Timer3Timer();
  QCOMPARE(h.errors.messages.size(), 2);
  QCOMPARE(h.errors.messages.last(), QStringLiteral("Cannot open file Base\\Words.Dat"));
  QCOMPARE(h.Panel(0), QStringLiteral("Идёт загрузка подождите..."));
  QVERIFY(h.Panel(1).isEmpty());
  QVERIFY(h.Edit1()->isReadOnly());
  QVERIFY(!h.SpeedButton1()->isEnabled());
  QVERIFY(h.Timer("Timer3")->isActive());
  QCOMPARE(h.Timer("Timer3")->interval(), 1000);

  // Once the file is there, the next attempt completes the sequence.
  h.errors.while_open = nullptr;
  h.files.Put("Base\\Words.Dat", Lines({"", "КЛЮЧ^Ответ.^"}));
  h.form->Timer3Timer();
  QCOMPARE(h.errors.messages.size(), 2);
  QCOMPARE(h.Panel(0), QStringLiteral("Загрузка окончена"));
  QCOMPARE(h.Panel(1), QStringLiteral("Загружено фраз выученных программой: 1"));
  QVERIFY(!h.Edit1()->isReadOnly());
  QVERIFY(!h.Timer("Timer3")->isActive());
}

void MainWindowTest::typingEnablesSayAndInsert() {
  Harness h;
  h.Show();
  const struct {
    const char* step;
    std::function<void(QLineEdit*)> act;
    bool enabled;
  } kSteps[] = {
      {"a letter", [](QLineEdit* edit) { Type(edit, QStringLiteral("п")); }, true},
      {"deleted", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Backspace); }, false},
      {"a blank", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Space); }, true},
      {"cleared by code", [](QLineEdit* edit) { edit->clear(); }, false},
  };
  for (const auto& step : kSteps) {
    step.act(h.Edit1());
    QVERIFY2(h.SpeedButton1()->isEnabled() == step.enabled, step.step);
    QVERIFY2(h.Action("N3")->isEnabled() == step.enabled, step.step);
  }
}

void MainWindowTest::insertAndTheButtonSayThePhrase() {
  Harness h;
  h.Show();
  Type(h.Edit1(), QStringLiteral("привет"));
  QTest::keyClick(h.Edit1(), Qt::Key_Insert);
  using Line = Harness::ShownLine;
  QCOMPARE(h.Shown(), (std::vector<Line>{{"Привет.", false}, {"Ответ.", true}}));
  QVERIFY(h.Edit1()->text().isEmpty());
  QVERIFY(!h.SpeedButton1()->isEnabled());
  QVERIFY(!h.Action("N3")->isEnabled());

  Type(h.Edit1(), QStringLiteral("как дела?"));
  QTest::mouseClick(h.SpeedButton1(), Qt::LeftButton);
  QCOMPARE(h.Shown(), (std::vector<Line>{{"Привет.", false},
                                         {"Ответ.", true},
                                         {"Как дела?", false},
                                         {"Вопрос?", true}}));
  QCOMPARE(h.dialogue.Transcript().Count(), 4);
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::enterSaysNothing() {
  Harness h;
  h.Show();
  Type(h.Edit1(), QStringLiteral("привет"));
  QTest::keyClick(h.Edit1(), Qt::Key_Return);
  QTest::keyClick(h.Edit1(), Qt::Key_Enter);
  QVERIFY(h.Shown().empty());
  QCOMPARE(h.Edit1()->text(), QStringLiteral("привет"));

  // With an empty input line neither Insert nor the button does anything.
  h.Edit1()->clear();
  QTest::keyClick(h.Edit1(), Qt::Key_Insert);
  QTest::mouseClick(h.SpeedButton1(), Qt::LeftButton);
  QVERIFY(h.Shown().empty());
  QCOMPARE(h.dialogue.Transcript().Count(), 0);
}

void MainWindowTest::insertSaysWhateverTheButtonState() {
  Harness h;
  h.Start();
  h.Edit1()->setText(QStringLiteral("привет"));
  h.SpeedButton1()->setEnabled(false);
  h.form->N3Click();
  QCOMPARE(h.Shown().size(), 2u);
  QVERIFY(h.Edit1()->text().isEmpty());
}

void MainWindowTest::pastedLinesReachTheEngineAsOne() {
  Harness h;
  h.Show();
  QGuiApplication::clipboard()->setText(QStringLiteral("один\r\nдва\nтри\rчетыре"));
  h.Edit1()->paste();
  QCOMPARE(h.Edit1()->text(), QStringLiteral("один два три четыре"));
  h.Edit1()->insert(QStringLiteral("\nпять"));
  QCOMPARE(h.Edit1()->text(), QStringLiteral("один два три четыре пять"));
  h.form->SpeedButton1Click();
  QCOMPARE(h.dialogue.Transcript().Get(0), "USER:     Один два три четыре пять."_w);
}

void MainWindowTest::failedTurnKeepsThePhrase() {
  Harness h;
  h.files.Remove("Base\\Povtor.Dat");
  h.Start();
  for (int turn = 0; turn < 2; ++turn) {
    h.Edit1()->setText(QStringLiteral("привет"));
    h.form->SpeedButton1Click();
  }
  // The second turn is a repeat, answered from the missing file.
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Povtor.Dat")});
  QCOMPARE(h.Edit1()->text(), QStringLiteral("привет"));
  QCOMPARE(h.Shown().size(), 2u);
  QCOMPARE(h.dialogue.Transcript().Count(), 2);
  QVERIFY(h.SpeedButton1()->isEnabled());
}

void MainWindowTest::focusReturnsToTheInputLine() {
  Harness h;
  h.Show();
  QTRY_COMPARE(QApplication::focusWidget(), h.Edit1());
  h.RichEdit1()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), h.Edit1());
  QTest::mouseClick(h.RichEdit1()->viewport(), Qt::LeftButton);
  QTRY_COMPARE(QApplication::focusWidget(), h.Edit1());
  Type(QApplication::focusWidget(), QStringLiteral("ещё"));
  QCOMPARE(h.Edit1()->text(), QStringLiteral("ещё"));
}

void MainWindowTest::newDialogueClearsTheScreen() {
  Harness h;
  h.files.Remove("Base\\Povtor.Dat");
  h.Show();
  h.Edit1()->setText(QStringLiteral("привет"));
  h.form->SpeedButton1Click();
  h.Edit1()->setText(QStringLiteral("полслова"));

  h.Action("N2")->trigger();
  QVERIFY(h.Shown().empty());
  QVERIFY(h.RichEdit1()->toPlainText().isEmpty());
  QVERIFY(h.Edit1()->text().isEmpty());
  QVERIFY(!h.SpeedButton1()->isEnabled());
  QCOMPARE(h.dialogue.Chat().Count(), 0);
  QCOMPARE(h.dialogue.Transcript().Count(), 0);

  // The phrase said before is no repeat now (the repeat list is missing, so
  // a repeat would fail).
  h.Edit1()->setText(QStringLiteral("привет"));
  h.form->SpeedButton1Click();
  QCOMPARE(h.Shown().size(), 2u);
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::idleRemarkIsRedAndNotRecorded() {
  Harness h;
  h.Start();
  h.Edit1()->setText(QStringLiteral("привет"));
  h.form->SpeedButton1Click();
  h.Edit1()->setText(QStringLiteral("полсло"));

  h.dialogue.MutableState().idle_ticks = 58;
  h.random.Push({89});  // threshold 90: no remark yet
  h.form->Timer2Timer();
  QCOMPARE(h.Shown().size(), 2u);

  h.random.Push({59, 0});  // threshold 60, then line 0 of the list
  h.form->Timer2Timer();
  QCOMPARE(h.Shown().size(), 3u);
  QCOMPARE(h.Shown().back(), (Harness::ShownLine{"Пауза.", true}));
  QCOMPARE(h.dialogue.Transcript().Count(), 2);
  QCOMPARE(h.Edit1()->text(), QStringLiteral("полсло"));
  QCOMPARE(h.dialogue.State().idle_ticks, 0);
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::failingIdleRemarksDoNotStack() {
  Harness h;
  h.files.Remove("Base\\Pause.Dat");
  h.Start();
  h.dialogue.MutableState().idle_ticks = 100;
  h.random.Push({59, 59, 59, 59});
  h.errors.while_open = [&h] {
    h.form->Timer2Timer();
    h.form->Timer2Timer();
  };
  h.form->Timer2Timer();
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Pause.Dat")});

  // Once the box is closed, a later failure is shown again.
  h.errors.while_open = nullptr;
  h.form->Timer2Timer();
  QCOMPARE(h.errors.messages.size(), 2);
  QVERIFY(h.Shown().empty());
}

void MainWindowTest::exitWritesTheLogAndCloses() {
  Harness h;
  TForm1& form = h.Show();
  h.Edit1()->setText(QStringLiteral("привет"));
  form.SpeedButton1Click();

  h.Action("N4")->trigger();
  QVERIFY(h.errors.messages.isEmpty());
  QVERIFY(!form.isVisible());
  const std::vector<std::string> log = h.LogLines();
  QCOMPARE(log.size(), 9u);
  QCOMPARE(log[0], std::string());
  QCOMPARE(log[5], "//Загружено фраз выученных программой: 0"_w);
  QCOMPARE(log[6], "USER:     Привет."_w);
  QCOMPARE(log[7], "CPU:     Ответ."_w);
  QCOMPARE(log[8], std::string(53, '='));
}

void MainWindowTest::failedExitKeepsTheWindowOpen() {
  Harness h;
  h.files.Remove("Base\\Log.Tovrel");
  TForm1& form = h.Show();
  form.N4Click();
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Log.Tovrel")});
  QVERIFY(form.isVisible());
  QVERIFY(!h.files.Contents("Base\\Log.Tovrel").has_value());
  // The dialogue goes on.
  h.Edit1()->setText(QStringLiteral("привет"));
  form.SpeedButton1Click();
  QCOMPARE(h.Shown().size(), 2u);
}

void MainWindowTest::closingWritesNoBlock() {
  Harness h;
  TForm1& form = h.Show();
  h.Edit1()->setText(QStringLiteral("пока"));
  form.SpeedButton1Click();
  QVERIFY(h.Timer("Timer4")->isActive());
  form.Timer4Timer();
  QVERIFY(form.close());
  QVERIFY(!form.isVisible());
  QTest::qWait(100);  // no tick of the farewell runs after the close
  QCOMPARE(h.files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));
  QCOMPARE(form.Tag, 1);
}

void MainWindowTest::farewellDriftsAwayAndExits() {
  Harness h;
  TForm1& form = h.Show();
  PlaceForFarewell(form);
  QTimer* timer = h.Timer("Timer4");
  h.Edit1()->setText(QStringLiteral("пока"));
  form.SpeedButton1Click();
  QVERIFY(timer->isActive());
  QCOMPARE(timer->interval(), 16);
  // A second farewell neither restarts nor resets the count.
  h.Edit1()->setText(QStringLiteral("пока!"));
  form.SpeedButton1Click();
  QVERIFY(timer->isActive());
  QCOMPARE(form.Tag, 0);
  QCOMPARE(h.dialogue.Transcript().Count(), 4);

  // The smallest frame: the window's minimum size and its frame.
  const QSize smallest = form.minimumSize() + (Frame(form).size() - form.size());
  QVERIFY(form.minimumWidth() > 0);
  for (int tick = 1; tick <= 79; ++tick) {
    const QRect before = Frame(form);
    form.Timer4Timer();
    QCOMPARE(form.Tag, tick);
    const QRect after = Frame(form);
    QCOMPARE(after.topLeft(), before.topLeft() - QPoint(3, 2));
    QCOMPARE(after.size(),
             (before.size() - QSize(10, 8)).expandedTo(smallest));
  }
  QVERIFY(form.isVisible());
  QVERIFY(timer->isActive());
  QCOMPARE(h.files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));
  QCOMPARE(Frame(form).size(), smallest);  // held at the smallest size

  form.Timer4Timer();
  QCOMPARE(form.Tag, 80);
  QVERIFY(!timer->isActive());
  QVERIFY(!form.isVisible());
  QVERIFY(h.errors.messages.isEmpty());
  const std::vector<std::string> log = h.LogLines();
  QCOMPARE(log.size(), 11u);
  QCOMPARE(log[6], "USER:     Пока."_w);
}

void MainWindowTest::farewellStopsAfterAFailedExit() {
  Harness h;
  h.files.Remove("Base\\Log.Tovrel");
  TForm1& form = h.Show();
  PlaceForFarewell(form);
  QTimer* timer = h.Timer("Timer4");
  h.Edit1()->setText(QStringLiteral("пока"));
  form.SpeedButton1Click();
  QVERIFY(timer->isActive());
  // Behind the box the event loop runs on: no further tick comes.
  h.errors.while_open = [] { QTest::qWait(100); };

  for (int tick = 1; tick < 80; ++tick) form.Timer4Timer();
  const QRect before = Frame(form);
  form.Timer4Timer();
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Log.Tovrel")});
  QCOMPARE(form.Tag, 80);
  QVERIFY(!timer->isActive());
  QVERIFY(form.isVisible());
  QCOMPARE(Frame(form), before);
}

}  // namespace besedka

QTEST_MAIN(besedka::MainWindowTest)
#include "main_window_test.moc"
