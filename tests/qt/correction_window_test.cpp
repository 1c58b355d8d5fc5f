// The window "Найти и исправить" on Qt, over a base on disk: replies found,
// removed and changed through its controls and saved; the refusal when the
// knowledge changed on disk meanwhile, with the changes shown again and
// nothing learned lost; the window at the keyboard and for screen readers.
// What is found, checked and saved is the correction model's, tested
// without Qt.
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWindow>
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
using test_support::Type;

struct ShownCorrection {
  explicit ShownCorrection(CorrectionWindow& window)
      : search(KnowledgeHarness::In<QLineEdit>(window, "SearchField")),
        matches(KnowledgeHarness::In<QListWidget>(window, "MatchList")),
        pending(KnowledgeHarness::In<QListWidget>(window, "PendingList")),
        status(KnowledgeHarness::In<QLabel>(window, "CorrectionStatus")),
        remove_reply(KnowledgeHarness::In<QPushButton>(window, "RemoveReplyButton")),
        change_reply(KnowledgeHarness::In<QPushButton>(window, "ChangeReplyButton")),
        remove_key(KnowledgeHarness::In<QPushButton>(window, "RemoveKeyButton")),
        save(KnowledgeHarness::In<QPushButton>(window, "SaveButton")),
        close(KnowledgeHarness::In<QPushButton>(window, "CloseButton")),
        search_timer(KnowledgeHarness::In<QTimer>(window, "SearchTimer")) {}

  // Types into the search field, then lets the search run, which waits for
  // the keystrokes to be taken.
  void TypeSearch(const QString& text) const {
    Type(search, text);
    QVERIFY(QTest::qWaitFor([this] { return !search_timer->isActive(); }));
  }

  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < matches->count(); ++i) rows << matches->item(i)->text();
    return rows;
  }
  QStringList BoldRows() const {
    QStringList rows;
    for (int i = 0; i < matches->count(); ++i) {
      if (matches->item(i)->font().bold()) rows << matches->item(i)->text();
    }
    return rows;
  }
  QStringList Pending() const {
    QStringList rows;
    for (int i = 0; i < pending->count(); ++i) rows << pending->item(i)->text();
    return rows;
  }

  QLineEdit* search;
  QListWidget* matches;
  QListWidget* pending;
  QLabel* status;
  QPushButton* remove_reply;
  QPushButton* change_reply;
  QPushButton* remove_key;
  QPushButton* save;
  QPushButton* close;
  QTimer* search_timer;
};

// Opens the window from the menu and waits for the knowledge to load.
bool OpenLoaded(KnowledgeHarness& h) {
  h.Action("FindAndCorrectAction")->trigger();
  QLineEdit* search = h.In<QLineEdit>(h.Correction(), "SearchField");
  return QTest::qWaitFor([search] { return search->isEnabled(); });
}

const QString kKeyRow = QStringLiteral("Ключ: КАК ДЕЛА У ТЕБЯ?");

}  // namespace

class CorrectionWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void repliesRemovedAndChangedAreSaved();
  void changedMeanwhileKeepsWhatWasLearned();
  void keyboardReachesEveryControl();
  void escapeClosesEveryBox_data();
  void escapeClosesEveryBox();
  void opensClearOfTheChatsInputLine();
  void searchesWhatTheTeachingWindowHasJustTaught();
};

void CorrectionWindowTest::repliesRemovedAndChangedAreSaved() {
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  CorrectionWindow& window = h.Correction();
  ShownCorrection controls(window);
  QVERIFY(window.isVisible());
  QVERIFY(!window.isModal());
  QCOMPARE(window.focusWidget(), controls.search);

  // The keystrokes are all taken before the search runs, once, for the text
  // they make: while they are typed, nothing is searched.
  const QString status_before = controls.status->text();
  Type(controls.search, QStringLiteral("хорошо"));
  QVERIFY(controls.search_timer->isActive());
  QCOMPARE(controls.status->text(), status_before);
  QVERIFY(QTest::qWaitFor([&] { return !controls.search_timer->isActive(); }));
  QCOMPARE(controls.Rows(), (QStringList{kKeyRow, QStringLiteral("    Хорошо."),
                                         QStringLiteral("    Плохо."),
                                         QStringLiteral("    Отлично.")}));
  QCOMPARE(controls.BoldRows(), QStringList{QStringLiteral("    Хорошо.")});
  QCOMPARE(controls.status->text(), QStringLiteral("Найдено ключей: 1."));
  // Nothing chosen yet: only the list and the field can be used.
  QVERIFY(!controls.remove_reply->isEnabled());
  QVERIFY(!controls.save->isEnabled());

  // The person picks "Плохо." and removes it.
  controls.matches->setCurrentRow(2);
  QVERIFY(controls.remove_reply->isEnabled());
  QVERIFY(controls.change_reply->isEnabled());
  controls.remove_reply->click();
  QCOMPARE(controls.Rows(), (QStringList{kKeyRow, QStringLiteral("    Хорошо."),
                                         QStringLiteral("    Отлично.")}));

  // Then changes "Хорошо.": the box starts with it, all selected.
  controls.matches->setCurrentRow(1);
  std::vector<BoxSeen> seen;
  QString offered;
  bool all_selected = false;
  QString field_name;
  WhenBoxOpens(seen, [&](QWidget* box) {
    auto* field = box->findChild<QLineEdit*>(QStringLiteral("TextField"));
    offered = field->text();
    all_selected = field->selectedText() == field->text();
    field_name = field->accessibleName();
    field->setText(QStringLiteral("Замечательно."));
    Click("OkButton")(box);
  });
  controls.change_reply->click();
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].name, QStringLiteral("TextBox"));
  QCOMPARE(seen[0].text, QStringLiteral("Новый текст ответа на «КАК ДЕЛА У ТЕБЯ?»:"));
  QCOMPARE(offered, QStringLiteral("Хорошо."));
  QVERIFY(all_selected);
  QCOMPARE(field_name, QStringLiteral("Новый текст ответа"));
  QCOMPARE(controls.Pending(),
           (QStringList{QStringLiteral("Убрать ответ «Плохо.» у ключа «КАК ДЕЛА У ТЕБЯ?»"),
                        QStringLiteral("Заменить ответ «Хорошо.» у ключа «КАК ДЕЛА У ТЕБЯ?» на "
                                       "«Замечательно.»")}));
  // Nothing written until "Сохранить".
  QCOMPARE(h.Words()[1], test_support::StartingKnowledge()[1]);

  QVERIFY(controls.save->isEnabled());
  controls.save->click();
  QTRY_COMPARE(controls.status->text(), QStringLiteral("Сохранено."));
  QVERIFY(controls.Pending().isEmpty());
  const std::vector<std::string> words = h.Words();
  QCOMPARE(words.size(), std::size_t{3});
  QCOMPARE(words[1], std::string("КАК ДЕЛА У ТЕБЯ?^Замечательно.;Отлично.;"));
  QCOMPARE(words[2], test_support::StartingKnowledge()[2]);

  // Nothing waits: Escape closes at once.
  QTest::keyClick(&window, Qt::Key_Escape);
  QVERIFY(!window.isVisible());
}

void CorrectionWindowTest::changedMeanwhileKeepsWhatWasLearned() {
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  CorrectionWindow& window = h.Correction();
  ShownCorrection controls(window);
  controls.TypeSearch(QStringLiteral("дела"));
  controls.matches->setCurrentRow(2);  // "Плохо."
  controls.remove_reply->click();
  const QStringList pending = controls.Pending();
  QCOMPARE(pending.size(), 1);

  // A turn of the chat learns meanwhile: the file on disk changes.
  std::vector<std::string> learned = test_support::StartingKnowledge();
  learned.push_back("ГДЕ ТЫ БЫЛ ВЧЕРА ВЕЧЕРОМ?^Дома.;");
  h.WriteWords(learned);

  std::vector<BoxSeen> seen;
  // Escape closes the message as "ОК" does.
  WhenBoxOpens(seen, PressEscape());
  controls.save->click();
  QTRY_COMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].name, QStringLiteral("MessageBox"));
  QCOMPARE(seen[0].text, Q(window_texts::kChangedMeanwhile));
  // Nothing written; the change shown again, to be saved again.
  QCOMPARE(h.Words(), learned);
  QCOMPARE(controls.Pending(), pending);
  QVERIFY(window.isVisible());
  QTRY_VERIFY(controls.save->isEnabled());

  controls.save->click();
  QTRY_COMPARE(controls.status->text(), QStringLiteral("Сохранено."));
  const std::vector<std::string> words = h.Words();
  QCOMPARE(words, (std::vector<std::string>{"СЛОВА", "КАК ДЕЛА У ТЕБЯ?^Хорошо.;Отлично.;",
                                            "ЧТО ТЫ ДЕЛАЕШЬ СЕЙЧАС?^Читаю книгу.;",
                                            "ГДЕ ТЫ БЫЛ ВЧЕРА ВЕЧЕРОМ?^Дома.;"}));
}

void CorrectionWindowTest::keyboardReachesEveryControl() {
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  CorrectionWindow& window = h.Correction();
  ShownCorrection controls(window);
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(QApplication::focusWidget(), controls.search);

  // Every control enabled: a reply chosen and a change waiting.
  controls.TypeSearch(QStringLiteral("дела"));
  controls.matches->setCurrentRow(2);
  controls.remove_reply->click();
  QVERIFY(controls.remove_reply->isEnabled() && controls.save->isEnabled());

  controls.search->setFocus();
  const QList<QWidget*> order = {controls.matches,    controls.remove_reply, controls.change_reply,
                                 controls.remove_key, controls.pending,      controls.save,
                                 controls.close,      controls.search};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }

  // Each control under its Russian name and description.
  const struct {
    QWidget* control;
    const window_texts::AccessibleText& text;
  } kNamed[] = {
      {controls.search, window_texts::kSearchAccessible},
      {controls.matches, window_texts::kMatchesAccessible},
      {controls.pending, window_texts::kPendingAccessible},
      {controls.status, window_texts::kCorrectionStatusAccessible},
      {controls.remove_reply, window_texts::kRemoveReplyAccessible},
      {controls.change_reply, window_texts::kChangeReplyAccessible},
      {controls.remove_key, window_texts::kRemoveKeyAccessible},
      {controls.save, window_texts::kSaveAccessible},
      {controls.close, window_texts::kCorrectionCloseAccessible},
  };
  for (const auto& named : kNamed) {
    QCOMPARE(named.control->accessibleName(), Q(named.text.name));
    QCOMPARE(named.control->accessibleDescription(), Q(named.text.description));
  }

  // The labels' letters lead to their controls; the buttons carry theirs.
  const struct {
    const char* label;
    QString text;
    QWidget* buddy;
  } kLabels[] = {
      {"SearchLabel", QStringLiteral("&Найти:"), controls.search},
      {"MatchesLabel", QStringLiteral("Совпа&дения:"), controls.matches},
      {"PendingLabel", QStringLiteral("&Ожидают сохранения:"), controls.pending},
  };
  for (const auto& label : kLabels) {
    auto* shown = h.In<QLabel>(window, label.label);
    QCOMPARE(shown->text(), label.text);
    QCOMPARE(shown->buddy(), label.buddy);
  }
  QCOMPARE(controls.remove_key->text(), QStringLiteral("Удалить &ключ..."));
  QCOMPARE(controls.save->text(), QStringLiteral("&Сохранить"));

  // Alt and a label's letter moves to its control.
  QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), static_cast<Qt::Key>(u'О'),
                      QStringLiteral("о"), Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), controls.pending);
}

void CorrectionWindowTest::escapeClosesEveryBox_data() {
  QTest::addColumn<QString>("box");
  QTest::newRow("the new reply's text") << QStringLiteral("TextBox");
  QTest::newRow("removing a key") << QStringLiteral("YesNoBox");
  QTest::newRow("closing with changes") << QStringLiteral("SaveOnCloseBox");
  QTest::newRow("the window itself") << QString();
}

void CorrectionWindowTest::escapeClosesEveryBox() {
  QFETCH(QString, box);
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  CorrectionWindow& window = h.Correction();
  ShownCorrection controls(window);
  const std::string before = h.WordsBytes();
  controls.TypeSearch(QStringLiteral("дела"));
  controls.matches->setCurrentRow(1);

  std::vector<BoxSeen> seen;
  if (box.isEmpty()) {
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    return;
  }
  if (box == QStringLiteral("SaveOnCloseBox")) controls.remove_reply->click();
  const QStringList rows = controls.Rows();
  const QStringList pending = controls.Pending();
  WhenBoxOpens(seen, PressEscape());
  if (box == QStringLiteral("TextBox")) controls.change_reply->click();
  if (box == QStringLiteral("YesNoBox")) controls.remove_key->click();
  if (box == QStringLiteral("SaveOnCloseBox")) QTest::keyClick(&window, Qt::Key_Escape);
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].name, box);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // Escape answers as "Отмена": nothing changed, the window stays.
  QVERIFY(window.isVisible());
  QCOMPARE(controls.Rows(), rows);
  QCOMPARE(controls.Pending(), pending);
  QCOMPARE(h.WordsBytes(), before);
}

void CorrectionWindowTest::opensClearOfTheChatsInputLine() {
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  CorrectionWindow& window = h.Correction();
  // A window of its own, not held above the chat.
  QCOMPARE(window.windowType(), Qt::Window);
  QVERIFY(window.windowHandle() != nullptr);
  QCOMPARE(window.windowHandle()->transientParent(), nullptr);
  // Where KnowledgeWindowFrame puts it: never over the input line or its
  // button, so that the chat goes on without moving anything.
  for (const char* name : {"InputLine", "SayButton"}) {
    auto* control = h.window->findChild<QWidget*>(QString::fromLatin1(name));
    const QRect on_screen(control->mapToGlobal(QPoint(0, 0)), control->size());
    QVERIFY2(!window.frameGeometry().intersects(on_screen), name);
  }
}

void CorrectionWindowTest::searchesWhatTheTeachingWindowHasJustTaught() {
  KnowledgeHarness h;
  QVERIFY(OpenLoaded(h));
  ShownCorrection controls(h.Correction());
  controls.TypeSearch(QStringLiteral("оранжевым"));
  QCOMPARE(controls.status->text(), QStringLiteral("Ни в ключах, ни в ответах нет «оранжевым»."));

  // Taught from a file while the window stays open.
  const std::string path =
      h.WriteFile("закат.txt", "Каким был закат сегодня вечером?\nОранжевым, как апельсин.\n");
  h.window->Knowledge().SetFileChooser([&](QWidget*, const QString&, const QString&) {
    return QStringList{QString::fromStdString(path)};
  });
  h.Action("TeachFromFileAction")->trigger();
  auto* result = h.In<QPlainTextEdit>(h.Teaching(), "TeachingResult");
  QTRY_VERIFY(result->isVisible());

  // The next keystroke searches the knowledge as it now is.
  controls.TypeSearch(QStringLiteral(","));
  QTRY_COMPARE(controls.Rows(),
               (QStringList{QStringLiteral("Ключ: КАКИМ БЫЛ ЗАКАТ СЕГОДНЯ ВЕЧЕРОМ"),
                            QStringLiteral("    Оранжевым, как апельсин.")}));
  QCOMPARE(controls.BoldRows(), QStringList{QStringLiteral("    Оранжевым, как апельсин.")});
}

}  // namespace besedka

QTEST_MAIN(besedka::CorrectionWindowTest)
#include "correction_window_test.moc"
