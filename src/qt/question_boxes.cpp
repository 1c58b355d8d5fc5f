// The knowledge windows' question boxes: message boxes for the plain
// questions, small dialogs for a choice and a text.
#include "qt/question_boxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/ui_text.h"

namespace besedka {
namespace {

namespace texts = window_texts;

// Runs box modal to its window only and gives what it ended with; the box
// is gone afterwards (also when its parent went while it was open: then
// as rejected).
template <typename Box>
int RunBox(Box* box) {
  QPointer<Box> guard(box);
  box->setWindowModality(box->parentWidget() != nullptr ? Qt::WindowModal
                                                        : Qt::ApplicationModal);
  const int result = box->exec();
  if (guard.isNull()) return QDialog::Rejected;
  delete box;
  return result;
}

QMessageBox* MakeMessageBox(QWidget* parent, std::string_view title, std::string_view text,
                            const char* name, QMessageBox::Icon icon) {
  auto* box = new QMessageBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setIcon(icon);
  box->setWindowTitle(Ui(title));
  box->setText(Ui(text));
  box->setTextFormat(Qt::PlainText);
  return box;
}

QPushButton* AddButton(QMessageBox* box, std::string_view caption, QMessageBox::ButtonRole role,
                       const char* name) {
  QPushButton* button = box->addButton(Ui(caption), role);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QPushButton* AddButton(QDialogButtonBox* buttons, std::string_view caption,
                       QDialogButtonBox::ButtonRole role, const char* name) {
  QPushButton* button = buttons->addButton(Ui(caption), role);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A dialog with the question over a control and two buttons under it.
struct QuestionDialog {
  QDialog* dialog;
  QLabel* question;
  QDialogButtonBox* buttons;
};

QuestionDialog MakeQuestionDialog(QWidget* parent, std::string_view title,
                                  std::string_view question, const char* name) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setWindowTitle(Ui(title));
  auto* label = new QLabel(Ui(question), dialog);
  label->setObjectName(QStringLiteral("Question"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  auto* buttons = new QDialogButtonBox(dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(label);
  return {dialog, label, buttons};
}

}  // namespace

bool AskYesNoBox(QWidget* parent, std::string_view title, std::string_view question) {
  QMessageBox* box = MakeMessageBox(parent, title, question, "YesNoBox", QMessageBox::Question);
  QPushButton* yes = AddButton(box, texts::kYes, QMessageBox::YesRole, "YesButton");
  QPushButton* no = AddButton(box, texts::kNo, QMessageBox::NoRole, "NoButton");
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  bool said_yes = false;
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [&said_yes, yes](QAbstractButton* button) { said_yes = button == yes; });
  RunBox(box);
  return said_yes;
}

std::optional<std::size_t> AskChoiceBox(QWidget* parent, std::string_view title,
                                        std::string_view question,
                                        const std::vector<std::string>& choices,
                                        const window_texts::AccessibleText& list_text,
                                        std::string_view accept) {
  const QuestionDialog asked = MakeQuestionDialog(parent, title, question, "ChoiceBox");
  auto* list = new QListWidget(asked.dialog);
  list->setObjectName(QStringLiteral("ChoiceList"));
  GiveAccessibleText(list, list_text);
  for (const std::string& choice : choices) list->addItem(Ui(choice));
  list->setCurrentRow(0);
  asked.question->setBuddy(list);
  // A double click takes the choice, as the button does.
  QObject::connect(list, &QListWidget::itemActivated, asked.dialog, &QDialog::accept);
  asked.dialog->layout()->addWidget(list);
  asked.dialog->layout()->addWidget(asked.buttons);
  AddButton(asked.buttons, accept, QDialogButtonBox::AcceptRole, "AcceptButton")->setDefault(true);
  AddButton(asked.buttons, texts::kCancel, QDialogButtonBox::RejectRole, "CancelButton");
  list->setFocus();
  int chosen = -1;
  QObject::connect(asked.dialog, &QDialog::accepted, asked.dialog,
                   [&chosen, list] { chosen = list->currentRow(); });
  if (RunBox(asked.dialog) != QDialog::Accepted || chosen < 0) return std::nullopt;
  return static_cast<std::size_t>(chosen);
}

std::optional<std::string> AskTextBox(QWidget* parent, std::string_view title,
                                      std::string_view question, std::string_view text,
                                      const window_texts::AccessibleText& field_text) {
  const QuestionDialog asked = MakeQuestionDialog(parent, title, question, "TextBox");
  auto* field = new QLineEdit(Ui(text), asked.dialog);
  field->setObjectName(QStringLiteral("TextField"));
  GiveAccessibleText(field, field_text);
  field->selectAll();
  asked.question->setBuddy(field);
  asked.dialog->layout()->addWidget(field);
  asked.dialog->layout()->addWidget(asked.buttons);
  AddButton(asked.buttons, texts::kOk, QDialogButtonBox::AcceptRole, "OkButton")->setDefault(true);
  AddButton(asked.buttons, texts::kCancel, QDialogButtonBox::RejectRole, "CancelButton");
  asked.dialog->setMinimumWidth(asked.dialog->fontMetrics().averageCharWidth() * 50);
  field->setFocus();
  std::optional<std::string> answer;
  QObject::connect(asked.dialog, &QDialog::accepted, asked.dialog,
                   [&answer, field] { answer = Utf8Of(field->text()); });
  if (RunBox(asked.dialog) != QDialog::Accepted) return std::nullopt;
  return answer;
}

CloseChoice AskSaveOnCloseBox(QWidget* parent, std::string_view title,
                              std::string_view question) {
  QMessageBox* box =
      MakeMessageBox(parent, title, question, "SaveOnCloseBox", QMessageBox::Question);
  QPushButton* save = AddButton(box, texts::kSaveAnswer, QMessageBox::AcceptRole, "SaveButton");
  QPushButton* discard =
      AddButton(box, texts::kDiscardAnswer, QMessageBox::DestructiveRole, "DiscardButton");
  QPushButton* stay = AddButton(box, texts::kStayAnswer, QMessageBox::RejectRole, "StayButton");
  box->setDefaultButton(save);
  box->setEscapeButton(stay);
  CloseChoice choice = CloseChoice::kStay;
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [&choice, save, discard](QAbstractButton* button) {
                     if (button == save) choice = CloseChoice::kSave;
                     if (button == discard) choice = CloseChoice::kDiscard;
                   });
  RunBox(box);
  return choice;
}

void ShowMessageBox(QWidget* parent, std::string_view title, std::string_view text) {
  QMessageBox* box = MakeMessageBox(parent, title, text, "MessageBox", QMessageBox::Information);
  AddButton(box, texts::kOk, QMessageBox::AcceptRole, "OkButton");
  RunBox(box);
}

}  // namespace besedka
