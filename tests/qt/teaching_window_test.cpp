// The menu "Знания" and the teaching window on Qt, over a base on disk:
// the menu's items, a file chosen in the file dialog or dropped onto the
// window taught through the window (its progress, its question whom to
// teach from, its summary, the knowledge file changed), a cancel that
// writes nothing, and the window at the keyboard. What is taught and said
// is the teaching model's, tested without Qt.
#include <string>
#include <vector>

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "knowledge_harness.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

using test_support::BoxSeen;
using test_support::Click;
using test_support::KnowledgeHarness;
using test_support::PressEscape;
using test_support::Q;
using test_support::WhenBoxOpens;

// A chat of two people as Telegram Desktop exports it: each answers the
// other once.
const char kTelegramChat[] = R"({
 "name": "Оля", "type": "personal_chat", "id": 1,
 "messages": [
  {"id": 1, "type": "message", "date": "2024-03-12T21:00:00", "date_unixtime": "1710277200",
   "from": "Оля", "from_id": "user1", "text": "Как прошёл твой день сегодня?"},
  {"id": 2, "type": "message", "date": "2024-03-12T21:01:00", "date_unixtime": "1710277260",
   "from": "Саша", "from_id": "user2", "text": "Отлично, гулял в парке."},
  {"id": 3, "type": "message", "date": "2024-03-12T21:10:00", "date_unixtime": "1710277800",
   "from": "Оля", "from_id": "user1", "text": "Какие планы на вечер у тебя?"},
  {"id": 4, "type": "message", "date": "2024-03-12T21:11:00", "date_unixtime": "1710277860",
   "from": "Саша", "from_id": "user2", "text": "Буду смотреть кино дома."}
 ]
})";

// A dialogue as plain text: one utterance a line.
const char kDialogue[] = "Где ты был вчера вечером?\nДома сидел, отдыхал.\n";

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& each : lines) {
    if (each == line) return true;
  }
  return false;
}

struct TeachingControls {
  explicit TeachingControls(TeachingWindow& window)
      : stage(KnowledgeHarness::In<QLabel>(window, "TeachingStage")),
        progress(KnowledgeHarness::In<QProgressBar>(window, "TeachingProgress")),
        result(KnowledgeHarness::In<QPlainTextEdit>(window, "TeachingResult")),
        button(KnowledgeHarness::In<QPushButton>(window, "TeachingButton")) {}
  QLabel* stage;
  QProgressBar* progress;
  QPlainTextEdit* result;
  QPushButton* button;
};

// A drop of the files at paths onto widget, as the desktop delivers it.
void DropFiles(QWidget* widget, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data.setUrls(urls);
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  QVERIFY(drop.isAccepted());
}

}  // namespace

class TeachingWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void knowledgeMenuFollowsTheSystemMenu();
  void chosenExportIsTaughtThroughTheWindow();
  void cancelWritesNothing_data();
  void cancelWritesNothing();
  void droppedFileIsTaughtAfterTheQuestion_data();
  void droppedFileIsTaughtAfterTheQuestion();
  void keyboardReachesTheControlsAndEscapeCloses();
};

void TeachingWindowTest::knowledgeMenuFollowsTheSystemMenu() {
  KnowledgeHarness h;
  auto* bar = h.window->findChild<QMenuBar*>(QStringLiteral("MenuBar"));
  auto* system = h.window->findChild<QMenu*>(QStringLiteral("SystemMenu"));
  auto* knowledge = h.window->findChild<QMenu*>(QStringLiteral("KnowledgeMenu"));
  QVERIFY(system != nullptr && knowledge != nullptr);
  QCOMPARE(bar->actions(), (QList<QAction*>{system->menuAction(), knowledge->menuAction()}));

  // "Система" as it always was.
  const QList<QAction*> system_items = system->actions();
  QCOMPARE(system_items.size(), 3);
  QCOMPARE(system_items[0]->text(), QStringLiteral("Новый диалог"));
  QVERIFY(system_items[1]->isSeparator());
  QCOMPARE(system_items[2]->text(), QStringLiteral("Выход"));
  QCOMPARE(system->title(), QStringLiteral("Система"));

  // Each caption and the letter that, with Alt, opens or chooses it.
  const struct {
    QAction* action;
    QString text;
    QString key;
  } kItems[] = {
      {knowledge->menuAction(), QStringLiteral("&Знания"), QStringLiteral("Alt+З")},
      {h.Action("TeachFromFileAction"), QStringLiteral("&Научить из файла..."),
       QStringLiteral("Alt+Н")},
      {h.Action("FindAndCorrectAction"), QStringLiteral("Найти и &исправить..."),
       QStringLiteral("Alt+И")},
  };
  for (const auto& item : kItems) {
    QVERIFY(item.action != nullptr);
    QCOMPARE(item.action->text(), item.text);
    QCOMPARE(QKeySequence::mnemonic(item.action->text()),
             QKeySequence(item.key, QKeySequence::PortableText));
  }
  QCOMPARE(knowledge->actions(),
           (QList<QAction*>{h.Action("TeachFromFileAction"), h.Action("FindAndCorrectAction")}));
}

void TeachingWindowTest::chosenExportIsTaughtThroughTheWindow() {
  KnowledgeHarness h;
  const std::string path = h.WriteFile("export/result.json", kTelegramChat);
  QString asked_title;
  QString asked_filters;
  h.window->Knowledge().SetFileChooser(
      [&](QWidget* parent, const QString& title, const QString& filters) {
        asked_title = title;
        asked_filters = filters;
        return parent == h.window.get() ? QStringList{QString::fromStdString(path)}
                                        : QStringList{};
      });
  std::vector<BoxSeen> seen;
  QStringList choices;
  // Whom to teach from: everybody, chosen at first, then both people;
  // everybody is taught.
  WhenBoxOpens(seen, [&choices](QWidget* box) {
    auto* list = box->findChild<QListWidget*>(QStringLiteral("ChoiceList"));
    for (int i = 0; i < list->count(); ++i) choices << list->item(i)->text();
    QCOMPARE(list->currentRow(), 0);
    Click("AcceptButton")(box);
  });
  auto* count = h.window->findChild<QLabel*>(QStringLiteral("LearnedCountPanel"));
  const QString count_before = count->text();

  h.Action("TeachFromFileAction")->trigger();
  QCOMPARE(asked_title, QStringLiteral("Научить из файла"));
  QCOMPARE(asked_filters, QStringLiteral("Выгрузки чатов (*.json *.txt *.zip);;Текст (*.txt *.rtf);;"
                                         "Журналы разговоров (*.Tovrel);;Все файлы (*)"));
  TeachingWindow& window = h.Teaching();
  TeachingControls controls(window);
  // The run is under way: the file being read, the progress, "Отмена".
  QVERIFY(window.isVisible());
  QVERIFY(!window.isModal());
  QCOMPARE(controls.stage->text(), QStringLiteral("Чтение файла «result.json»..."));
  QVERIFY(controls.progress->isVisible());
  QVERIFY(!controls.result->isVisible());
  QCOMPARE(controls.button->text(), QStringLiteral("Отмена"));
  QVERIFY(controls.button->isEnabled());
  // No second run can be asked for meanwhile.
  QVERIFY(!h.Action("TeachFromFileAction")->isEnabled());

  QTRY_VERIFY(controls.result->isVisible());
  QVERIFY(h.Action("TeachFromFileAction")->isEnabled());
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].name, QStringLiteral("ChoiceBox"));
  QCOMPARE(choices, (QStringList{QStringLiteral("всех"), QStringLiteral("Оля (сообщений: 2)"),
                                 QStringLiteral("Саша (сообщений: 2)")}));
  const QStringList summary = controls.result->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(summary.value(0), QStringLiteral("Обучение окончено, знания сохранены."));
  QVERIFY(summary.contains(QStringLiteral("Ключей добавлено: 3")));
  QVERIFY(!controls.progress->isVisible());
  QVERIFY(!controls.stage->isVisible());
  QCOMPARE(controls.button->text(), QStringLiteral("&Закрыть"));
  QCOMPARE(window.focusWidget(), controls.button);

  const std::vector<std::string> words = h.Words();
  QVERIFY(HasLine(words, "КАК ПРОШЁЛ ТВОЙ ДЕНЬ СЕГОДНЯ^Отлично, гулял в парке.;"));
  QVERIFY(HasLine(words, "КАКИЕ ПЛАНЫ НА ВЕЧЕР У ТЕБЯ^Буду смотреть кино дома.;"));
  // What the base knew before is kept.
  QCOMPARE(words[1], test_support::StartingKnowledge()[1]);
  // The status bar counts what it knows now, in the same words.
  QCOMPARE(count->text(), QStringLiteral("Загружено фраз выученных программой: %1")
                              .arg(static_cast<int>(words.size()) - 1));
  QVERIFY(count->text() != count_before);

  // The chat goes on while the window is open.
  QVERIFY(window.isVisible());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  h.window->findChild<QLineEdit*>(QStringLiteral("InputLine"))->setText(QStringLiteral("привет"));
  h.window->findChild<QToolButton*>(QStringLiteral("SayButton"))->click();
  QCOMPARE(h.window->findChild<QTextEdit*>(QStringLiteral("ChatView"))->toPlainText(),
           QStringLiteral("Привет.\nОтвет."));

  controls.button->click();
  QVERIFY(!window.isVisible());
}

void TeachingWindowTest::cancelWritesNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Отмена while reading") << QStringLiteral("button");
  QTest::newRow("Escape while reading") << QStringLiteral("escape");
  QTest::newRow("Escape on whom to teach from") << QStringLiteral("question");
}

void TeachingWindowTest::cancelWritesNothing() {
  QFETCH(QString, how);
  KnowledgeHarness h;
  const std::string path = how == QStringLiteral("question")
                               ? h.WriteFile("result.json", kTelegramChat)
                               : h.WriteFile("dialogue.txt", kDialogue);
  h.window->Knowledge().SetFileChooser(
      [&](QWidget*, const QString&, const QString&) {
        return QStringList{QString::fromStdString(path)};
      });
  const std::string before = h.WordsBytes();
  std::vector<BoxSeen> seen;
  if (how == QStringLiteral("question")) WhenBoxOpens(seen, PressEscape());

  h.Action("TeachFromFileAction")->trigger();
  TeachingWindow& window = h.Teaching();
  TeachingControls controls(window);
  // Before the job's end can be taken: the model waits for the job to stop.
  if (how == QStringLiteral("escape")) QTest::keyClick(&window, Qt::Key_Escape);
  if (how == QStringLiteral("button")) controls.button->click();
  QVERIFY(window.isVisible());
  QTRY_VERIFY(controls.result->isVisible());
  QCOMPARE(controls.result->toPlainText(), QStringLiteral("Обучение отменено: ничего не записано."));
  QCOMPARE(h.WordsBytes(), before);
  QCOMPARE(h.Teaching().Model().CurrentStep(), TeachingModel::Step::kEnded);
  if (how == QStringLiteral("question")) {
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].name, QStringLiteral("ChoiceBox"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
}

void TeachingWindowTest::droppedFileIsTaughtAfterTheQuestion_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("yes");
  QTest::newRow("onto the chat, yes") << QStringLiteral("ChatView") << true;
  QTest::newRow("onto the input line, yes") << QStringLiteral("InputLine") << true;
  QTest::newRow("onto the window, no") << QStringLiteral("MainWindow") << false;
}

void TeachingWindowTest::droppedFileIsTaughtAfterTheQuestion() {
  QFETCH(QString, target);
  QFETCH(bool, yes);
  KnowledgeHarness h;
  const std::string path = h.WriteFile("вечер.txt", kDialogue);
  const std::string before = h.WordsBytes();
  QWidget* widget = target == QStringLiteral("MainWindow")
                        ? h.window.get()
                        : h.window->findChild<QWidget*>(target);
  if (auto* chat = qobject_cast<QAbstractScrollArea*>(widget)) widget = chat->viewport();

  std::vector<BoxSeen> seen;
  WhenBoxOpens(seen, Click(yes ? "YesButton" : "NoButton"));
  DropFiles(widget, {path});
  QTRY_COMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].name, QStringLiteral("YesNoBox"));
  QCOMPARE(seen[0].text, QStringLiteral("Научить из файла «вечер.txt»?"));

  TeachingControls controls(h.Teaching());
  if (!yes) {
    QVERIFY(!h.Teaching().isVisible());
    QCOMPARE(h.WordsBytes(), before);
    return;
  }
  QTRY_VERIFY(controls.result->isVisible());
  QVERIFY(controls.result->toPlainText().startsWith(
      QStringLiteral("Обучение окончено, знания сохранены.")));
  QVERIFY(HasLine(h.Words(), "ГДЕ ТЫ БЫЛ ВЧЕРА ВЕЧЕРОМ^Дома сидел, отдыхал.;"));
}

void TeachingWindowTest::keyboardReachesTheControlsAndEscapeCloses() {
  KnowledgeHarness h;
  const std::string path = h.WriteFile("dialogue.txt", kDialogue);
  h.window->Knowledge().SetFileChooser(
      [&](QWidget*, const QString&, const QString&) {
        return QStringList{QString::fromStdString(path)};
      });
  h.Action("TeachFromFileAction")->trigger();
  TeachingWindow& window = h.Teaching();
  TeachingControls controls(window);

  // Each control under its Russian name, with its description.
  const struct {
    QWidget* control;
    const window_texts::AccessibleText& text;
  } kNamed[] = {
      {controls.stage, window_texts::kTeachingStageAccessible},
      {controls.progress, window_texts::kTeachingProgressAccessible},
      {controls.result, window_texts::kTeachingResultAccessible},
      {controls.button, window_texts::kTeachingCancelAccessible},
  };
  for (const auto& named : kNamed) {
    QCOMPARE(named.control->accessibleName(), Q(named.text.name));
    QCOMPARE(named.control->accessibleDescription(), Q(named.text.description));
  }

  QTRY_VERIFY(controls.result->isVisible());
  QCOMPARE(controls.button->accessibleName(), QStringLiteral("Закрыть"));
  QCOMPARE(controls.button->accessibleDescription(),
           Q(window_texts::kTeachingCloseAccessible.description));
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  // Tab goes round the result and the button.
  QVERIFY(controls.button->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), controls.result);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), controls.button);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(!window.isVisible());
}

}  // namespace besedka

QTEST_MAIN(besedka::TeachingWindowTest)
#include "teaching_window_test.moc"
