// The Qt window as a view of the window model: the controls as designed,
// what the model says drawn (colours, texts, enabled states, placement), and
// each event of the toolkit handed to the model. The behaviour itself is the
// window model's, tested without Qt.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "rich_text/rich_text.h"
#include "qt/main_window.h"
#include "window_harness.h"

namespace besedka {
namespace {

using test_support::Harness;
using test_support::CrLfLines;
using test_support::W;
using test_support::Type;

QRect Frame(const QWidget& window) { return window.frameGeometry(); }

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void windowIsBuiltAsDesigned();
  void windowOpensCentredAtItsSize();
  void windowOpensWithinTheScreen();
  void resizingMovesOnlyTheStatusBar();
  void statusTextsAndInputStateAreDrawn();
  void chatLinesAreDrawnInTheirColours();
  void anEmptyFirstLineIsALineOfItsOwn();
  void buttonAndInsertSayButEnterDoesNot();
  void focusReturnsToTheInputLine();
  void failuresGoToTheErrorBox();
  void farewellStepsMoveAndShrinkTheFrame();
  void closingStopsEveryTimer();
};

void MainWindowTest::windowIsBuiltAsDesigned() {
  Harness h;
  MainWindow& window = h.Create();
  QCOMPARE(window.windowTitle(), QStringLiteral("Разработчик: Бравтуш. v1.20"));

  const struct {
    const char* name;
    QRect geometry;
  } kPlaces[] = {
      {"ChatFrame", {0, 0, 561, 313}},  {"ChatView", {3, 5, 554, 304}},
      {"InputFrame", {0, 312, 561, 30}}, {"InputLine", {3, 5, 462, 21}},
      {"SayButton", {469, 5, 89, 22}},
  };
  for (const auto& place : kPlaces) {
    QCOMPARE(h.Child<QWidget>(place.name)->geometry(), place.geometry);
  }
  QCOMPARE(h.ChatView()->parentWidget()->objectName(), QStringLiteral("ChatFrame"));
  QCOMPARE(h.InputLine()->parentWidget()->objectName(), QStringLiteral("InputFrame"));

  QVERIFY(h.ChatView()->isReadOnly());
  QCOMPARE(h.ChatView()->lineWrapMode(), QTextEdit::WidgetWidth);
  QCOMPARE(h.SayButton()->text(), QStringLiteral("Сказать"));
  QCOMPARE(h.SayButton()->focusPolicy(), Qt::NoFocus);
  QVERIFY(h.SayButton()->autoRaise());

  auto* menu = h.Child<QMenu>("SystemMenu");
  QCOMPARE(menu->title(), QStringLiteral("Система"));
  // "Система" first, then "Знания" (knowledge_window_test shows its items).
  QCOMPARE(h.Child<QMenuBar>("MenuBar")->actions(),
           (QList<QAction*>{menu->menuAction(), h.Child<QMenu>("KnowledgeMenu")->menuAction()}));
  const QList<QAction*> items = menu->actions();
  QCOMPARE(items.size(), 3);
  QCOMPARE(items[0], h.Action("NewDialogueAction"));
  QCOMPARE(items[0]->text(), QStringLiteral("Новый диалог"));
  QVERIFY(items[1]->isSeparator());
  QCOMPARE(items[2], h.Action("ExitAction"));
  QCOMPARE(items[2]->text(), QStringLiteral("Выход"));
  // Insert belongs to the window, not to a visible menu item.
  QAction* insert = h.Action("SayAction");
  QCOMPARE(insert->shortcut(), QKeySequence(Qt::Key_Insert));
  QVERIFY(window.actions().contains(insert));
  QVERIFY(!items.contains(insert));

  auto* status = h.Child<QStatusBar>("StatusBar");
  QVERIFY(status->isSizeGripEnabled());
  QCOMPARE(h.Child<QLabel>("LoadingPanel")->width(), 150);
  QCOMPARE(h.Child<QLabel>("LearnedCountPanel")->minimumWidth(), 50);
  QVERIFY(h.Panel("LoadingPanel").isEmpty());
  QVERIFY(h.Panel("LearnedCountPanel").isEmpty());

  // The model has started its timers: the loading sequence at once.
  QVERIFY(h.Child<QTimer>("LoadingTimer")->isActive());
  QCOMPARE(h.Child<QTimer>("LoadingTimer")->interval(), 0);
  QVERIFY(!h.Child<QTimer>("FarewellTimer")->isActive());
  QVERIFY(h.errors.messages.isEmpty());
}

void MainWindowTest::windowOpensCentredAtItsSize() {
  Harness h;
  MainWindow& window = h.Show();
  QTRY_COMPARE(Frame(window).size(), QSize(569, 407));
  const QRect desktop = window.screen()->availableGeometry();
  QVERIFY(qAbs(Frame(window).center().x() - desktop.center().x()) <= 1);
  QVERIFY(qAbs(Frame(window).center().y() - desktop.center().y()) <= 1);
}

void MainWindowTest::windowOpensWithinTheScreen() {
  Harness h;
  MainWindow& window = h.Show();
  const QRect available = window.screen()->availableGeometry();
  QTRY_VERIFY2(available.contains(Frame(window)),
               qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                              .arg(Frame(window).x())
                              .arg(Frame(window).y())
                              .arg(Frame(window).width())
                              .arg(Frame(window).height())
                              .arg(available.width())
                              .arg(available.height())));
  // The title bar within reach, and the controls where they were designed,
  // whatever of them the window can show.
  QVERIFY(Frame(window).top() >= available.top());
  QCOMPARE(h.Child<QWidget>("ChatView")->geometry(), QRect(3, 5, 554, 304));
  QCOMPARE(h.Child<QWidget>("SayButton")->geometry(), QRect(469, 5, 89, 22));
}

void MainWindowTest::resizingMovesOnlyTheStatusBar() {
  Harness h;
  MainWindow& window = h.Show();
  auto* status = h.Child<QStatusBar>("StatusBar");
  for (QSize size : {QSize(700, 500), QSize(400, 300)}) {
    window.resize(size);
    QTRY_COMPARE(window.size(), size);
    QCOMPARE(h.Child<QWidget>("ChatFrame")->geometry(), QRect(0, 0, 561, 313));
    QCOMPARE(h.Child<QWidget>("InputFrame")->geometry(), QRect(0, 312, 561, 30));
    QCOMPARE(h.ChatView()->geometry(), QRect(3, 5, 554, 304));
    QCOMPARE(status->geometry().bottom(), window.height() - 1);
    QCOMPARE(status->width(), window.width());
  }
}

void MainWindowTest::statusTextsAndInputStateAreDrawn() {
  Harness h;
  h.files.Remove("Base\\Words.Dat");
  h.Start();
  QCOMPARE(h.Panel("LoadingPanel"), QStringLiteral("Идёт загрузка подождите..."));
  QVERIFY(h.InputLine()->isReadOnly());
  QVERIFY(!h.SayButton()->isEnabled());

  h.files.Put("Base\\Words.Dat", CrLfLines(W({"СЛОВА", "КЛЮЧ^Да.;"})));
  h.window->Model().OnLoadingTick();
  QCOMPARE(h.Panel("LoadingPanel"), QStringLiteral("Загрузка окончена"));
  QCOMPARE(h.Panel("LearnedCountPanel"), QStringLiteral("Загружено фраз выученных программой: 1"));
  QVERIFY(!h.InputLine()->isReadOnly());
  QVERIFY(!h.Child<QTimer>("LoadingTimer")->isActive());

  // Typing and deleting enable and disable the button; the model says
  // whether Insert may say.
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
    step.act(h.InputLine());
    QVERIFY2(h.SayButton()->isEnabled() == step.enabled, step.step);
    QVERIFY2(h.window->Model().SayEnabled() == step.enabled, step.step);
  }
}

void MainWindowTest::chatLinesAreDrawnInTheirColours() {
  Harness h;
  h.Start();
  h.InputLine()->setText(QStringLiteral("привет"));
  h.SayButton()->click();
  QVERIFY(h.InputLine()->text().isEmpty());
  // An idle remark: a red line, and an empty one keeps its colour too.
  h.files.Put("Base\\Pause.Dat", "");
  h.dialogue.MutableState().idle_ticks = 89;
  h.random.Push({89});
  h.window->Model().OnSecond();
  QCOMPARE(h.Shown(), (std::vector<Harness::ShownLine>{
                          {"Привет.", kBlack}, {"Ответ.", kRed}, {"", kRed}}));
  const QScrollBar* scroll = h.ChatView()->verticalScrollBar();
  QCOMPARE(scroll->value(), scroll->maximum());

  h.Action("NewDialogueAction")->trigger();
  QVERIFY(h.Shown().empty());
  QVERIFY(h.ChatView()->toPlainText().isEmpty());
}

void MainWindowTest::anEmptyFirstLineIsALineOfItsOwn() {
  Harness h;
  h.Start();
  h.files.Put("Base\\Pause.Dat", "");
  const std::vector<Harness::ShownLine> expected{
      {"", kRed}, {"Привет.", kBlack}, {"Ответ.", kRed}};
  // The remark first after start-up, and again after "Новый диалог".
  for (int round = 0; round < 2; ++round) {
    h.dialogue.MutableState().idle_ticks = 89;
    h.random.Push({89});
    h.window->Model().OnSecond();
    h.InputLine()->setText(QStringLiteral("привет"));
    h.SayButton()->click();
    QCOMPARE(h.Shown(), expected);
    QCOMPARE(h.ChatView()->document()->blockCount(), 3);
    h.Action("NewDialogueAction")->trigger();
  }
}

void MainWindowTest::buttonAndInsertSayButEnterDoesNot() {
  Harness h;
  h.Show();
  Type(h.InputLine(), QStringLiteral("привет"));
  QTest::keyClick(h.InputLine(), Qt::Key_Return);
  QTest::keyClick(h.InputLine(), Qt::Key_Enter);
  QVERIFY(h.Shown().empty());
  QTest::keyClick(h.InputLine(), Qt::Key_Insert);
  QCOMPARE(h.Shown().size(), 2u);
  Type(h.InputLine(), QStringLiteral("как дела?"));
  QTest::mouseClick(h.SayButton(), Qt::LeftButton);
  QCOMPARE(h.Shown().size(), 4u);
  QCOMPARE(h.Shown()[3].text, QStringLiteral("Вопрос?"));
  // With an empty input line neither does anything.
  QTest::keyClick(h.InputLine(), Qt::Key_Insert);
  QTest::mouseClick(h.SayButton(), Qt::LeftButton);
  QCOMPARE(h.Shown().size(), 4u);
}

void MainWindowTest::focusReturnsToTheInputLine() {
  Harness h;
  h.Show();
  QTRY_COMPARE(QApplication::focusWidget(), h.InputLine());
  h.ChatView()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), h.InputLine());
  QTest::mouseClick(h.ChatView()->viewport(), Qt::LeftButton);
  QTRY_COMPARE(QApplication::focusWidget(), h.InputLine());
  Type(QApplication::focusWidget(), QStringLiteral("ещё"));
  QCOMPARE(h.InputLine()->text(), QStringLiteral("ещё"));
}

void MainWindowTest::failuresGoToTheErrorBox() {
  Harness h;
  h.files.Remove("Base\\Log.Tovrel");
  MainWindow& window = h.Show();
  h.Action("ExitAction")->trigger();
  QCOMPARE(h.errors.messages, QStringList{QStringLiteral("Cannot open file Base\\Log.Tovrel")});
  QVERIFY(window.isVisible());
  h.files.Put("Base\\Log.Tovrel", "");
  h.Action("ExitAction")->trigger();
  QVERIFY(!window.isVisible());
  QCOMPARE(ReadRichTextLines(*h.files.Contents("Base\\Log.Tovrel")).size(), 7u);
}

void MainWindowTest::farewellStepsMoveAndShrinkTheFrame() {
  Harness h;
  MainWindow& window = h.Show();
  // Far enough from the desktop's left and top edges that 80 steps stay on
  // it (the offscreen platform shifts windows that leave it).
  window.move(300, 200);
  QTRY_COMPARE(Frame(window).topLeft(), QPoint(300, 200));
  h.InputLine()->setText(QStringLiteral("пока"));
  h.SayButton()->click();
  QTimer* timer = h.Child<QTimer>("FarewellTimer");
  QVERIFY(timer->isActive());
  QCOMPARE(timer->interval(), 16);

  // The smallest frame: the window's minimum size (the menu stays whole)
  // and its frame.
  QVERIFY(window.minimumWidth() > 0);
  const QSize smallest = window.minimumSize().expandedTo(QSize(1, 1)) +
                         (Frame(window).size() - window.size());
  for (int tick = 1; tick <= 79; ++tick) {
    const QRect before = Frame(window);
    window.Model().OnFarewellTick();
    const QRect after = Frame(window);
    QCOMPARE(after.topLeft(), before.topLeft() - QPoint(3, 2));
    QCOMPARE(after.size(), (before.size() - QSize(10, 8)).expandedTo(smallest));
  }
  QCOMPARE(Frame(window).size(), smallest);
  window.Model().OnFarewellTick();
  QVERIFY(!timer->isActive());
  QVERIFY(!window.isVisible());
}

void MainWindowTest::closingStopsEveryTimer() {
  Harness h;
  MainWindow& window = h.Show();
  h.InputLine()->setText(QStringLiteral("пока"));
  h.SayButton()->click();
  QVERIFY(window.close());
  for (const char* name : {"LoadingTimer", "IdleTimer", "FarewellTimer"}) {
    QVERIFY2(!h.Child<QTimer>(name)->isActive(), name);
  }
  QTest::qWait(100);
  QCOMPARE(h.files.Contents("Base\\Log.Tovrel"), std::optional<std::string>(""));
}

}  // namespace besedka

QTEST_MAIN(besedka::MainWindowTest)
#include "main_window_test.moc"
