// What a screen reader finds in the window: the chat view, the input line
// and the button in the window's accessible tree under their Russian names,
// each with a description, and the said lines as the chat view's text.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QtTest>

#include "window_harness.h"

namespace besedka {
namespace {

using test_support::Harness;

// The interface named name below root, searched depth first.
QAccessibleInterface* FindByName(QAccessibleInterface* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->text(QAccessible::Name) == name) return root;
  for (int i = 0; i < root->childCount(); ++i) {
    if (QAccessibleInterface* found = FindByName(root->child(i), name)) return found;
  }
  return nullptr;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAreFoundByTheirNames();
  void saidLinesAreTheChatViewsText();
};

void AccessibilityTest::controlsAreFoundByTheirNames() {
  Harness h;
  MainWindow& window = h.Show();
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
  QVERIFY(root != nullptr);

  const struct {
    QWidget* control;
    QString name;
    QAccessible::Role role;
    bool read_only;
  } kControls[] = {
      {h.ChatView(), QStringLiteral("Разговор"), QAccessible::EditableText, true},
      {h.InputLine(), QStringLiteral("Ваша фраза"), QAccessible::EditableText, false},
      {h.SayButton(), QStringLiteral("Сказать"), QAccessible::Button, false},
  };
  for (const auto& control : kControls) {
    const QByteArray what = control.name.toUtf8();
    QAccessibleInterface* found = FindByName(root, control.name);
    QVERIFY2(found != nullptr, what.constData());
    QVERIFY2(found->object() == control.control, what.constData());
    QVERIFY2(found->role() == control.role, what.constData());
    QVERIFY2(found->state().readOnly == control.read_only, what.constData());
    const QString description = found->text(QAccessible::Description);
    QVERIFY2(!description.isEmpty() && description != control.name, what.constData());
  }
}

void AccessibilityTest::saidLinesAreTheChatViewsText() {
  Harness h;
  h.Show();
  h.InputLine()->setText(QStringLiteral("привет"));
  h.SayButton()->click();
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(h.ChatView())->textInterface();
  QVERIFY(text != nullptr);
  const QString all = text->text(0, text->characterCount());
  QCOMPARE(all.split(QRegularExpression(QStringLiteral("[\\n\\x{2029}]"))),
           (QStringList{QStringLiteral("Привет."), QStringLiteral("Ответ.")}));
}

}  // namespace besedka

QTEST_MAIN(besedka::AccessibilityTest)
#include "accessibility_test.moc"
