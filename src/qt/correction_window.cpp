// The window "Найти и исправить": its controls, the model's drawing, its
// questions and its jobs.
#include "qt/correction_window.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "qt/knowledge_window_frame.h"
#include "qt/question_boxes.h"
#include "qt/ui_text.h"

namespace besedka {

namespace texts = window_texts;

namespace {

QLabel* MakeLabel(QWidget* parent, std::string_view caption, QWidget* buddy, const char* name) {
  auto* label = new QLabel(Ui(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CorrectionWindow::CorrectionWindow(QWidget* parent, FileSystemMaker make_files)
    : QDialog(parent), model_(*this, std::move(make_files)) {
  BuildControls();
  ConnectEvents();
}

CorrectionWindow::~CorrectionWindow() = default;

QPushButton* CorrectionWindow::MakeButton(std::string_view caption,
                                          const window_texts::AccessibleText& text,
                                          const char* name) {
  auto* button = new QPushButton(Ui(caption), this);
  button->setObjectName(QString::fromLatin1(name));
  GiveAccessibleText(button, text);
  button->setAutoDefault(false);
  return button;
}

void CorrectionWindow::BuildControls() {
  setObjectName(QStringLiteral("CorrectionWindow"));
  setWindowTitle(Ui(texts::kCorrectionTitle));
  setModal(false);
  MakeOwnWindow(*this);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("SearchField"));
  GiveAccessibleText(search_, texts::kSearchAccessible);
  search_->setClearButtonEnabled(true);

  matches_ = new QListWidget(this);
  matches_->setObjectName(QStringLiteral("MatchList"));
  GiveAccessibleText(matches_, texts::kMatchesAccessible);
  matches_->setSelectionMode(QAbstractItemView::SingleSelection);

  pending_ = new QListWidget(this);
  pending_->setObjectName(QStringLiteral("PendingList"));
  GiveAccessibleText(pending_, texts::kPendingAccessible);
  pending_->setSelectionMode(QAbstractItemView::NoSelection);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("CorrectionStatus"));
  GiveAccessibleText(status_, texts::kCorrectionStatusAccessible);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);

  remove_reply_ = MakeButton(texts::kRemoveReply, texts::kRemoveReplyAccessible,
                             "RemoveReplyButton");
  change_reply_ = MakeButton(texts::kChangeReply, texts::kChangeReplyAccessible,
                             "ChangeReplyButton");
  remove_key_ = MakeButton(texts::kRemoveKey, texts::kRemoveKeyAccessible, "RemoveKeyButton");
  save_ = MakeButton(texts::kSave, texts::kSaveAccessible, "SaveButton");
  close_ = MakeButton(texts::kCorrectionClose, texts::kCorrectionCloseAccessible, "CloseButton");

  // The list and its buttons side by side; the changes and the status
  // under them; "Сохранить" and "Закрыть" at the bottom.
  auto* edit_buttons = new QVBoxLayout;
  edit_buttons->addWidget(remove_reply_);
  edit_buttons->addWidget(change_reply_);
  edit_buttons->addWidget(remove_key_);
  edit_buttons->addStretch(1);
  auto* end_buttons = new QHBoxLayout;
  end_buttons->addStretch(1);
  end_buttons->addWidget(save_);
  end_buttons->addWidget(close_);

  auto* layout = new QGridLayout(this);
  layout->addWidget(MakeLabel(this, texts::kSearchLabel, search_, "SearchLabel"), 0, 0);
  layout->addWidget(search_, 1, 0);
  layout->addWidget(MakeLabel(this, texts::kMatchesLabel, matches_, "MatchesLabel"), 2, 0);
  layout->addWidget(matches_, 3, 0);
  layout->addLayout(edit_buttons, 3, 1);
  layout->addWidget(status_, 4, 0, 1, 2);
  layout->addWidget(MakeLabel(this, texts::kPendingLabel, pending_, "PendingLabel"), 5, 0);
  layout->addWidget(pending_, 6, 0, 1, 2);
  layout->addLayout(end_buttons, 7, 0, 1, 2);
  layout->setRowStretch(3, 3);
  layout->setRowStretch(6, 1);

  // Tab goes down the window as it reads, the buttons beside the list
  // after the list.
  setTabOrder(search_, matches_);
  setTabOrder(matches_, remove_reply_);
  setTabOrder(remove_reply_, change_reply_);
  setTabOrder(change_reply_, remove_key_);
  setTabOrder(remove_key_, pending_);
  setTabOrder(pending_, save_);
  setTabOrder(save_, close_);

  const QFontMetrics metrics = fontMetrics();
  resize(metrics.averageCharWidth() * 110, metrics.height() * 34);

  job_timer_ = new QTimer(this);
  job_timer_->setObjectName(QStringLiteral("CorrectionTimer"));
  search_timer_ = new QTimer(this);
  search_timer_->setObjectName(QStringLiteral("SearchTimer"));
  search_timer_->setSingleShot(true);
  search_timer_->setInterval(0);
}

void CorrectionWindow::ConnectEvents() {
  connect(search_, &QLineEdit::textChanged, search_timer_, qOverload<>(&QTimer::start));
  connect(search_timer_, &QTimer::timeout, this,
          [this] { model_.OnSearchChanged(Utf8Of(search_->text())); });
  connect(matches_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_matches_) return;
    model_.OnSelectionChanged(row < 0 ? std::nullopt
                                      : std::optional<std::size_t>(static_cast<std::size_t>(row)));
  });
  connect(remove_reply_, &QPushButton::clicked, this, [this] { model_.OnRemoveReply(); });
  connect(change_reply_, &QPushButton::clicked, this, [this] { model_.OnChangeReply(); });
  connect(remove_key_, &QPushButton::clicked, this, [this] { model_.OnRemoveKey(); });
  connect(save_, &QPushButton::clicked, this, [this] { model_.OnSave(); });
  connect(close_, &QPushButton::clicked, this, [this] { model_.OnClose(); });
  connect(job_timer_, &QTimer::timeout, this, [this] { model_.OnJobTick(); });
}

void CorrectionWindow::reject() { model_.OnClose(); }

// --- Drawing what the model says ---------------------------------------------

void CorrectionWindow::OpenCorrection() {
  {
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
  showing_matches_ = true;
  matches_->clear();
  showing_matches_ = false;
  pending_->clear();
  status_->clear();
  if (!isVisible()) PlaceBesideMainWindow(*this);
  show();
  raise();
  activateWindow();
  // The field is greyed out while the knowledge loads: it takes the focus
  // as soon as it can.
  focus_search_ = true;
  search_->setFocus();
}

void CorrectionWindow::RaiseCorrection() {
  show();
  raise();
  activateWindow();
}

void CorrectionWindow::CloseCorrection() {
  job_timer_->stop();
  hide();
}

void CorrectionWindow::SetCorrectionStatus(std::string_view text) { status_->setText(Ui(text)); }

void CorrectionWindow::ShowMatches(const std::vector<CorrectionRow>& rows,
                                   std::optional<std::size_t> selected) {
  showing_matches_ = true;
  matches_->clear();
  for (const CorrectionRow& row : rows) {
    auto* item = new QListWidgetItem(Ui(row.text), matches_);
    if (row.holds_text) {
      QFont bold = matches_->font();
      bold.setBold(true);
      item->setFont(bold);
    }
  }
  if (selected && *selected < rows.size()) {
    matches_->setCurrentRow(static_cast<int>(*selected));
  } else {
    matches_->setCurrentRow(-1);
  }
  showing_matches_ = false;
}

void CorrectionWindow::ShowPending(const std::vector<std::string>& changes) {
  pending_->clear();
  for (const std::string& change : changes) pending_->addItem(Ui(change));
}

void CorrectionWindow::EnableControls(const CorrectionControls& controls) {
  search_->setEnabled(controls.search);
  matches_->setEnabled(controls.matches);
  remove_reply_->setEnabled(controls.remove_reply);
  change_reply_->setEnabled(controls.change_reply);
  remove_key_->setEnabled(controls.remove_key);
  save_->setEnabled(controls.save);
  close_->setEnabled(true);
  if (controls.search && focus_search_) {
    focus_search_ = false;
    search_->setFocus();
  }
}

std::optional<std::string> CorrectionWindow::AskText(std::string_view title,
                                                     std::string_view question,
                                                     std::string_view text) {
  return AskTextBox(this, title, question, text, texts::kReplyTextAccessible);
}

bool CorrectionWindow::AskYesNo(std::string_view question) {
  return AskYesNoBox(this, texts::kCorrectionTitle, question);
}

CloseChoice CorrectionWindow::AskSaveOnClose(std::string_view question) {
  return AskSaveOnCloseBox(this, texts::kCorrectionTitle, question);
}

void CorrectionWindow::ShowMessage(std::string_view text) {
  ShowMessageBox(this, texts::kCorrectionTitle, text);
}

void CorrectionWindow::KnowledgeCorrected() { emit knowledgeCorrected(); }

// --- Jobs ------------------------------------------------------------------------

void CorrectionWindow::StartJob(std::shared_ptr<BackgroundJob> job) {
  jobs_.Start(std::move(job));
}

void CorrectionWindow::StartJobTicks(int interval_ms) { job_timer_->start(interval_ms); }

void CorrectionWindow::StopJobTicks() { job_timer_->stop(); }

}  // namespace besedka
