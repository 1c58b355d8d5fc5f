// The teaching window: its controls, the model's drawing, its questions and
// its jobs.
#include "qt/teaching_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "qt/knowledge_window_frame.h"
#include "qt/question_boxes.h"
#include "qt/ui_text.h"

namespace besedka {

namespace texts = window_texts;

TeachingWindow::TeachingWindow(QWidget* parent, FileSystemMaker make_files, FileOpener open)
    : QDialog(parent), model_(*this, std::move(make_files), std::move(open)) {
  BuildControls();
}

TeachingWindow::~TeachingWindow() = default;

void TeachingWindow::BuildControls() {
  setObjectName(QStringLiteral("TeachingWindow"));
  setWindowTitle(Ui(texts::kTeachingTitle));
  setModal(false);
  MakeOwnWindow(*this);

  stage_ = new QLabel(this);
  stage_->setObjectName(QStringLiteral("TeachingStage"));
  GiveAccessibleText(stage_, texts::kTeachingStageAccessible);
  stage_->setTextFormat(Qt::PlainText);
  stage_->setWordWrap(true);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("TeachingProgress"));
  GiveAccessibleText(progress_, texts::kTeachingProgressAccessible);
  progress_->setRange(0, 100);

  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("TeachingResult"));
  GiveAccessibleText(result_, texts::kTeachingResultAccessible);
  result_->setReadOnly(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Tab leaves the result for the button.
  result_->setTabChangesFocus(true);
  result_->hide();

  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("TeachingButton"));
  button_->setAutoDefault(false);
  connect(button_, &QPushButton::clicked, this, &TeachingWindow::ButtonClicked);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stage_);
  layout->addWidget(progress_);
  layout->addWidget(result_, 1);
  layout->addLayout(buttons);
  setTabOrder(result_, button_);

  const int letter = fontMetrics().averageCharWidth();
  resize(letter * 70, fontMetrics().height() * 20);

  job_timer_ = new QTimer(this);
  job_timer_->setObjectName(QStringLiteral("TeachingTimer"));
  connect(job_timer_, &QTimer::timeout, this, [this] { model_.OnJobTick(); });
}

void TeachingWindow::ButtonClicked() {
  if (ended_) {
    model_.OnClose();
  } else {
    model_.OnCancel();
  }
}

void TeachingWindow::reject() { model_.OnClose(); }

QWidget* TeachingWindow::QuestionParent() {
  return isVisible() || parentWidget() == nullptr ? this : parentWidget();
}

// --- Drawing what the model says ---------------------------------------------

void TeachingWindow::OpenTeaching() {
  ended_ = false;
  button_->setText(Ui(texts::kTeachingCancel));
  GiveAccessibleText(button_, texts::kTeachingCancelAccessible);
  result_->clear();
  result_->hide();
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->show();
  stage_->clear();
  stage_->show();
  if (!isVisible()) PlaceBesideMainWindow(*this);
  show();
  raise();
  activateWindow();
}

void TeachingWindow::SetTeachingStage(std::string_view text) { stage_->setText(Ui(text)); }

void TeachingWindow::SetTeachingProgress(int percent) {
  if (percent == kProgressUnknown) {
    // A range of nothing: the bar shows only that work goes on.
    progress_->setRange(0, 0);
    return;
  }
  progress_->setRange(0, 100);
  progress_->setValue(percent);
}

void TeachingWindow::SetCancelEnabled(bool enabled) {
  if (!ended_) button_->setEnabled(enabled);
}

void TeachingWindow::ShowTeachingResult(std::string_view text) {
  ended_ = true;
  // The summary says how the run ended: the stage line and the bar go.
  stage_->hide();
  progress_->hide();
  result_->setPlainText(Ui(text));
  result_->show();
  button_->setText(Ui(texts::kTeachingClose));
  GiveAccessibleText(button_, texts::kTeachingCloseAccessible);
  button_->setEnabled(true);
  button_->setFocus();
}

void TeachingWindow::CloseTeaching() {
  job_timer_->stop();
  hide();
}

bool TeachingWindow::AskYesNo(std::string_view question) {
  return AskYesNoBox(QuestionParent(), texts::kTeachingTitle, question);
}

std::optional<std::size_t> TeachingWindow::AskChoice(std::string_view title,
                                                     std::string_view question,
                                                     const std::vector<std::string>& choices) {
  return AskChoiceBox(QuestionParent(), title, question, choices, texts::kSpeakerListAccessible,
                      texts::kSpeakerTeach);
}

void TeachingWindow::ShowMessage(std::string_view text) {
  ShowMessageBox(QuestionParent(), texts::kTeachingTitle, text);
}

void TeachingWindow::EnableTeachFromFile(bool enabled) { emit teachFromFileEnabled(enabled); }

void TeachingWindow::KnowledgeTaught() { emit knowledgeTaught(); }

// --- Jobs ------------------------------------------------------------------------

void TeachingWindow::StartJob(std::shared_ptr<BackgroundJob> job) { jobs_.Start(std::move(job)); }

void TeachingWindow::StartJobTicks(int interval_ms) { job_timer_->start(interval_ms); }

void TeachingWindow::StopJobTicks() { job_timer_->stop(); }

}  // namespace besedka
