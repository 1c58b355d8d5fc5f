// The main window: its controls, menu, status bar and timers, and the
// handlers that connect them to the dialogue engine.
#include "ui/main_window.h"

#include <exception>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "engine/dialogue.h"
#include "ui/error_reporter.h"
#include "ui/one_line_validator.h"
#include "ui/text_bridge.h"

namespace besedka {
namespace {

// The outer size of the window, title bar, menu bar and borders included.
constexpr QSize kOuterSize(569, 407);

// Places of the frames and their controls, in pixels from the parent's
// client area; they never move when the window is resized.
constexpr QRect kChatFrame(0, 0, 561, 313);
constexpr QRect kChatView(3, 5, 554, 304);
constexpr QRect kInputFrame(0, 312, 561, 30);
constexpr QRect kInputLine(3, 5, 462, 21);
constexpr QRect kSayButton(469, 5, 89, 22);

constexpr int kInputMaxLength = 255;
constexpr int kStatusBarHeight = 19;
constexpr int kStatePanelWidth = 150;
constexpr int kCountPanelMinWidth = 50;

constexpr int kIdleIntervalMs = 1000;
// Retries of a failed loading sequence come at most once a second.
constexpr int kLoadRetryIntervalMs = 1000;
// One frame of the screen, so that every step of the drift is seen.
constexpr int kFarewellIntervalMs = 16;
constexpr int kFarewellTicks = 80;
// One step of the farewell drift.
constexpr int kDriftUp = 2;
constexpr int kDriftLeft = 3;
constexpr int kShrinkWidth = 10;
constexpr int kShrinkHeight = 8;

const QColor kUserColour(0, 0, 0);
const QColor kReplyColour(255, 0, 0);

// The window's font: small and plain, close to the classic dialog font of
// the desktop this program comes from, whichever of these is installed.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("Nimbus Sans")});
  font.setPixelSize(11);
  return font;
}

// A frame that shows only a raised 3-D border, as an empty tab control does.
QFrame* MakeFrame(QWidget* parent, const char* name, const QRect& geometry) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  frame->setGeometry(geometry);
  return frame;
}

// The background of an editable control in the button-face colour.
void PaintButtonFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(Dialogue& dialogue, ErrorReporter& errors, QWidget* parent)
    : QMainWindow(parent), dialogue_(dialogue), errors_(errors) {
  BuildWindow();
  BuildFrames();
  BuildChatView();
  BuildInputLine();
  BuildMenu();
  BuildStatusBar();
  BuildTimers();
  ConnectInputPolling();
  FormCreate();
}

TForm1::~TForm1() {
  // Hiding the children while the window is torn down moves the focus; the
  // handler must not run on a window that is half destroyed.
  disconnect(qApp, &QApplication::focusChanged, this, &TForm1::FocusMoved);
}

// --- Construction ----------------------------------------------------------

void TForm1::BuildWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Разработчик: Бравтуш. v1.20"));
  // Until the frame is known the outer size is taken as the client size;
  // the first show fits it.
  resize(kOuterSize);
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFont(WindowFont());
  setCentralWidget(client);
}

void TForm1::BuildFrames() {
  // Placed by hand, with no layout: resizing the window leaves them alone.
  TabControl1 = MakeFrame(centralWidget(), "TabControl1", kChatFrame);
  TabControl2 = MakeFrame(centralWidget(), "TabControl2", kInputFrame);
}

void TForm1::BuildChatView() {
  RichEdit1 = new QTextEdit(TabControl1);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setGeometry(kChatView);
  RichEdit1->setReadOnly(true);
  RichEdit1->setAcceptRichText(false);
  RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PaintButtonFace(RichEdit1);
}

void TForm1::BuildInputLine() {
  Edit1 = new QLineEdit(TabControl2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(kInputLine);
  // The validator holds the line to its 255 characters; QLineEdit's own
  // limit counts UTF-16 units, so it is set where it never cuts first.
  Edit1->setMaxLength(2 * kInputMaxLength);
  Edit1->setValidator(new OneLineValidator(kInputMaxLength, Edit1));
  PaintButtonFace(Edit1);
  // Enter runs no command: returnPressed is left unconnected.

  SpeedButton1 = new QToolButton(TabControl2);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(kSayButton);
  SpeedButton1->setText(QStringLiteral("Сказать"));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::BuildMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  N1 = MainMenu1->addMenu(QStringLiteral("Система"));
  N1->setObjectName(QStringLiteral("N1"));
  N2 = N1->addAction(QStringLiteral("Новый диалог"));
  N2->setObjectName(QStringLiteral("N2"));
  N1->addSeparator();
  N4 = N1->addAction(QStringLiteral("Выход"));
  N4->setObjectName(QStringLiteral("N4"));

  // The separator between the items carries the Insert key in the menu's
  // design; a Qt separator takes no shortcut, so the key lives on an action
  // of the window that no menu shows.
  N3 = new QAction(this);
  N3->setObjectName(QStringLiteral("N3"));
  N3->setShortcut(QKeySequence(Qt::Key_Insert));
  addAction(N3);

  // However far the farewell shrinks the window, the menu stays whole, so
  // that "Выход" can still be chosen should the farewell's Exit fail.
  setMinimumWidth(MainMenu1->sizeHint().width());

  connect(N2, &QAction::triggered, this, &TForm1::N2Click);
  connect(N3, &QAction::triggered, this, &TForm1::N3Click);
  connect(N4, &QAction::triggered, this, &TForm1::N4Click);
}

void TForm1::BuildStatusBar() {
  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFixedHeight(kStatusBarHeight);

  Panel0 = new QLabel(StatusBar1);
  Panel0->setObjectName(QStringLiteral("Panel0"));
  Panel0->setFixedWidth(kStatePanelWidth);
  Panel1 = new QLabel(StatusBar1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setMinimumWidth(kCountPanelMinWidth);
  for (QLabel* panel : {Panel0, Panel1}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
    // The bar's height is fixed: a panel takes what the bar leaves it,
    // rather than spilling over the bar's lower edge.
    panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  }
  StatusBar1->addWidget(Panel0);
  // The last panel takes the rest of the bar, up to its right end.
  StatusBar1->addWidget(Panel1, 1);
}

void TForm1::BuildTimers() {
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(kIdleIntervalMs);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
  Timer2->start();

  // Its first tick comes as soon as the event loop runs.
  Timer3 = new QTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->setInterval(0);
  connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
  Timer3->start();

  Timer4 = new QTimer(this);
  Timer4->setObjectName(QStringLiteral("Timer4"));
  Timer4->setInterval(kFarewellIntervalMs);
  connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);
}

void TForm1::ConnectInputPolling() {
  connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Timer1Timer);
  connect(qApp, &QApplication::focusChanged, this, &TForm1::FocusMoved);
  Timer1Timer();
}

// --- Failures ----------------------------------------------------------------

template <typename Body>
void TForm1::Guarded(Body&& body) {
  try {
    body();
  } catch (const std::exception& failure) {
    ShowError(std::string_view(failure.what()));
  }
}

void TForm1::ShowError(std::string_view message) { ShowError(FromEngine(message)); }

void TForm1::ShowError(const QString& message) {
  // Timers tick on behind a modal box; a repeating failure must not stack
  // boxes on top of the one the user has not closed yet.
  if (error_box_open_) return;
  error_box_open_ = true;
  errors_.ShowError(this, message);
  error_box_open_ = false;
}

// --- Handlers ----------------------------------------------------------------

void TForm1::FormCreate() {
  Guarded([this] {
    const CommandOutcome outcome = dialogue_.LoadKnowledge();
    if (!outcome.ok()) ShowError(outcome.error);
  });
}

void TForm1::SpeedButton1Click() {
  Guarded([this] {
    const SayOutcome outcome = dialogue_.Say(ToEngine(Edit1->text()));
    ShowNewChatLines();
    if (outcome.completed) Edit1->clear();
    if (outcome.farewell) StartFarewell();
    if (!outcome.error.empty()) ShowError(outcome.error);
  });
}

void TForm1::N2Click() {
  Guarded([this] {
    dialogue_.NewDialogue();
    RichEdit1->clear();
    shown_chat_lines_ = 0;
    Edit1->clear();
  });
}

void TForm1::N3Click() {
  // Straight to the handler: clicking a disabled button would do nothing.
  SpeedButton1Click();
}

void TForm1::N4Click() {
  Guarded([this] { RunExit(); });
}

void TForm1::Timer1Timer() {
  const bool has_text = !Edit1->text().isEmpty();
  SpeedButton1->setEnabled(has_text);
  N3->setEnabled(has_text);
  Edit1->setFocus();
}

void TForm1::Timer2Timer() {
  Guarded([this] {
    const IdleOutcome outcome = dialogue_.IdleTick();
    if (outcome.remarked) ShowNewChatLines();
    if (!outcome.error.empty()) ShowError(outcome.error);
  });
}

void TForm1::Timer3Timer() {
  // Should this attempt fail or wait, the next comes a second later, not at
  // once: a zero-interval timer would spin behind an open error box.
  if (Timer3->interval() != kLoadRetryIntervalMs) Timer3->setInterval(kLoadRetryIntervalMs);
  // While an error box is open the sequence waits; it would only fail again.
  if (error_box_open_) return;
  Guarded([this] {
    Panel0->setText(QStringLiteral("Идёт загрузка подождите..."));
    Edit1->setReadOnly(true);
    SpeedButton1->setEnabled(false);
    const LoadOutcome outcome = dialogue_.CountLearnedPhrases();
    if (!outcome.ok()) {
      ShowError(outcome.error);
      return;
    }
    Panel1->setText(QStringLiteral("Загружено фраз выученных программой: ") +
                    QString::number(outcome.learned));
    Edit1->setReadOnly(false);
    SpeedButton1->setEnabled(true);
    Panel0->setText(QStringLiteral("Загрузка окончена"));
    Timer3->stop();
    // From here on the button follows the input line again.
    Timer1Timer();
  });
}

void TForm1::Timer4Timer() {
  Guarded([this] {
    ++Tag;
    if (Tag >= kFarewellTicks) {
      // Stopped before the Exit command runs: behind its error box further
      // ticks would run it again and again.
      Timer4->stop();
      // A failed Exit has been shown; the window stays where it is.
      if (!RunExit()) return;
    }
    DriftAndShrink();
  });
}

// --- Commands ----------------------------------------------------------------

bool TForm1::RunExit() {
  const CommandOutcome outcome = dialogue_.Exit();
  if (!outcome.ok()) {
    ShowError(outcome.error);
    return false;
  }
  close();
  return true;
}

void TForm1::StartFarewell() {
  // A farewell while the animation runs changes nothing: the count goes on.
  if (Timer4->isActive()) return;
  // From here on the animation alone places the window.
  frame_refit_pending_ = false;
  Timer4->start();
}

void TForm1::DriftAndShrink() {
  // Every step starts from the frame's actual place and size, so a window
  // moved by hand, or held at its smallest size, goes on from there.
  const QPoint frame = frameGeometry().topLeft();
  move(frame.x() - kDriftLeft, frame.y() - kDriftUp);
  const QSize smaller = QSize(width() - kShrinkWidth, height() - kShrinkHeight)
                            .expandedTo(minimumSize())
                            .expandedTo(QSize(1, 1));
  resize(smaller);
}

void TForm1::ShowNewChatLines() {
  const std::vector<ChatLine>& lines = dialogue_.Chat().Lines();
  if (lines.size() < shown_chat_lines_) {
    RichEdit1->clear();
    shown_chat_lines_ = 0;
  }
  if (lines.size() == shown_chat_lines_) return;

  QTextCursor cursor(RichEdit1->document());
  cursor.movePosition(QTextCursor::End);
  for (; shown_chat_lines_ < lines.size(); ++shown_chat_lines_) {
    const ChatLine& line = lines[shown_chat_lines_];
    QTextCharFormat format;
    format.setForeground(line.colour == LineColour::kReply ? kReplyColour : kUserColour);
    if (shown_chat_lines_ > 0) cursor.insertBlock();
    // The block's own format too, so that an empty line takes the colour.
    cursor.setBlockCharFormat(format);
    cursor.insertText(FromEngine(line.text), format);
  }
  // The newest line in sight.
  RichEdit1->verticalScrollBar()->setValue(RichEdit1->verticalScrollBar()->maximum());
}

// --- Focus -------------------------------------------------------------------

void TForm1::FocusMoved(QWidget* /*old_focus*/, QWidget* new_focus) {
  // Only the controls of this window: menus and error boxes are windows of
  // their own, and the menu bar takes the focus for keyboard navigation.
  if (new_focus == nullptr || new_focus == Edit1 || new_focus == MainMenu1) return;
  if (new_focus->window() != this) return;
  // Queued: the focus change that is under way finishes first.
  QMetaObject::invokeMethod(this, &TForm1::Timer1Timer, Qt::QueuedConnection);
}

// --- Placement ---------------------------------------------------------------

QMargins TForm1::FrameMargins() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void TForm1::FitFrameAndCentre() {
  fitted_margins_ = FrameMargins();
  resize(kOuterSize.shrunkBy(fitted_margins_));
  const QRect desktop = screen()->availableGeometry();
  // move() places the frame's corner.
  move(desktop.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  FitFrameAndCentre();
  // Without a frame yet, the window manager may still add one.
  frame_refit_pending_ = fitted_margins_.isNull();
}

void TForm1::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // The run ends with the window: no tick may come after it, least of all a
  // farewell tick that would write the log.
  if (event->isAccepted()) {
    Timer2->stop();
    Timer3->stop();
    Timer4->stop();
  }
}

bool TForm1::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (frame_refit_pending_ &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
       event->type() == QEvent::WindowActivate)) {
    const QMargins margins = FrameMargins();
    if (margins != fitted_margins_ && !margins.isNull()) {
      frame_refit_pending_ = false;
      FitFrameAndCentre();
    }
  }
  return handled;
}

}  // namespace besedka
