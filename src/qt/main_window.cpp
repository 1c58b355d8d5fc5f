// The main window on Qt: its controls, menu, status bar and timers, each
// event handed to the window model, and the drawing the model asks for.
#include "qt/main_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "qt/error_reporter.h"
#include "qt/input_line_validator.h"
#include "qt/knowledge_menu.h"
#include "qt/correction_window.h"
#include "qt/teaching_window.h"
#include "qt/text_bridge.h"
#include "window/chat_colours.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

QRect ToQRect(const Box& box) { return QRect(box.left, box.top, box.width, box.height); }
Box ToBox(const QRect& rect) { return Box{rect.x(), rect.y(), rect.width(), rect.height()}; }
Size ToSize(const QSize& size) { return Size{size.width(), size.height()}; }

// A text of the window's own, as Qt shows it.
QString Ui(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void GiveAccessibleText(QWidget* widget, const window_texts::AccessibleText& text) {
  widget->setAccessibleName(Ui(text.name));
  widget->setAccessibleDescription(Ui(text.description));
}

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }
Rgb ToRgb(const QColor& colour) {
  return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue())};
}

// The window's font: small and plain, close to the classic dialog font of
// the desktop this program comes from, whichever of these is installed;
// scale times its designed height.
QFont WindowFont(double scale) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("Nimbus Sans")});
  font.setPixelSize(qRound(kDesignedFontPixels * scale));
  return font;
}

// A frame that shows only a raised 3-D border, as an empty tab control does.
QFrame* MakeFrame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  return frame;
}

}  // namespace

MainWindow::MainWindow(Dialogue& dialogue, ErrorReporter& errors, FileSystemMaker make_files,
                       QWidget* parent)
    : QMainWindow(parent),
      errors_(errors),
      model_(dialogue, *this) {
  BuildWindow();
  BuildFrames();
  BuildChatView();
  BuildInputLine();
  BuildMenu(std::move(make_files));
  BuildStatusBar();
  BuildTimers();
  ConnectEvents();
  FollowDesktop();
  model_.OnCreated();
}

MainWindow::~MainWindow() {
  // Hiding the children while the window is torn down moves the focus; the
  // handler must not run on a window that is half destroyed.
  disconnect(qApp, &QApplication::focusChanged, this, &MainWindow::FocusMoved);
}

// --- Construction ----------------------------------------------------------

void MainWindow::BuildWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Ui(window_texts::kCaption));
  // Until the frame is known the outer size is taken as the client size;
  // the first show fits it.
  resize(kDesignedOuterWidth, kDesignedOuterHeight);
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
}

void MainWindow::BuildFrames() {
  // Placed by hand, with no layout: resizing the window leaves them alone.
  chat_frame_ = MakeFrame(centralWidget(), "ChatFrame");
  input_frame_ = MakeFrame(centralWidget(), "InputFrame");
}

void MainWindow::BuildChatView() {
  chat_view_ = new QTextEdit(chat_frame_);
  chat_view_->setObjectName(QStringLiteral("ChatView"));
  GiveAccessibleText(chat_view_, window_texts::kChatViewAccessible);
  chat_view_->setReadOnly(true);
  chat_view_->setAcceptRichText(false);
  chat_view_->setLineWrapMode(QTextEdit::WidgetWidth);
  chat_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chat_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MainWindow::BuildInputLine() {
  input_line_ = new QLineEdit(input_frame_);
  input_line_->setObjectName(QStringLiteral("InputLine"));
  GiveAccessibleText(input_line_, window_texts::kInputLineAccessible);
  // The validator holds the line to its rules; QLineEdit's own limit counts
  // UTF-16 units and cuts the end, so it stays at its default, far above.
  input_line_->setValidator(new InputLineValidator(input_line_));
  // Enter runs no command: returnPressed is left unconnected.

  say_button_ = new QToolButton(input_frame_);
  say_button_->setObjectName(QStringLiteral("SayButton"));
  say_button_->setText(Ui(window_texts::kSay));
  GiveAccessibleText(say_button_, window_texts::kSayButtonAccessible);
  say_button_->setAutoRaise(true);
  say_button_->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::BuildMenu(FileSystemMaker make_files) {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  system_menu_ = bar->addMenu(Ui(window_texts::kSystemMenu));
  system_menu_->setObjectName(QStringLiteral("SystemMenu"));
  new_dialogue_action_ = system_menu_->addAction(Ui(window_texts::kNewDialogue));
  new_dialogue_action_->setObjectName(QStringLiteral("NewDialogueAction"));
  system_menu_->addSeparator();
  exit_action_ = system_menu_->addAction(Ui(window_texts::kExit));
  exit_action_->setObjectName(QStringLiteral("ExitAction"));

  // The separator between the items carries the Insert key in the menu's
  // design; a Qt separator takes no shortcut, so the key lives on an action
  // of the window that no menu shows. The model decides whether the key
  // says anything, so the action stays enabled.
  say_action_ = new QAction(this);
  say_action_->setObjectName(QStringLiteral("SayAction"));
  say_action_->setShortcut(QKeySequence(Qt::Key_Insert));
  addAction(say_action_);

  // "Знания" after "Система"; files dropped onto the window, the chat view
  // or the input line are taught from, after a question.
  knowledge_ = new KnowledgeMenu(this, bar, std::move(make_files));
  // Once either window has written the knowledge, the status bar counts it
  // as it now is.
  connect(&knowledge_->Teaching(), &TeachingWindow::knowledgeTaught, this,
          [this] { model_.OnKnowledgeChanged(); });
  connect(&knowledge_->Correction(), &CorrectionWindow::knowledgeCorrected, this,
          [this] { model_.OnKnowledgeChanged(); });
  for (QWidget* target : {static_cast<QWidget*>(this), chat_view_->viewport(),
                          static_cast<QWidget*>(input_line_)}) {
    knowledge_->TakeDropsOn(target);
  }

  // However far the farewell shrinks the window, the menu stays whole, so
  // that "Выход" can still be chosen should the farewell's own fail.
  setMinimumWidth(bar->sizeHint().width());
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(true);

  // Each panel at least its designed width, and as wide as its text needs.
  loading_panel_ = new QLabel(bar);
  loading_panel_->setObjectName(QStringLiteral("LoadingPanel"));
  loading_panel_->setMinimumWidth(kLoadingPanelLeastWidth);
  learned_count_panel_ = new QLabel(bar);
  learned_count_panel_->setObjectName(QStringLiteral("LearnedCountPanel"));
  learned_count_panel_->setMinimumWidth(kCountPanelLeastWidth);
  for (QLabel* panel : {loading_panel_, learned_count_panel_}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
  }
  bar->addWidget(loading_panel_);
  // The last panel takes the rest of the bar, up to its right end.
  bar->addWidget(learned_count_panel_, 1);
}

void MainWindow::BuildTimers() {
  const auto make = [this](const char* name) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    return timer;
  };
  loading_timer_ = make("LoadingTimer");
  idle_timer_ = make("IdleTimer");
  farewell_timer_ = make("FarewellTimer");
}

void MainWindow::ConnectEvents() {
  connect(say_button_, &QToolButton::clicked, this, [this] { model_.OnSay(); });
  connect(say_action_, &QAction::triggered, this, [this] { model_.OnInsertKey(); });
  connect(new_dialogue_action_, &QAction::triggered, this, [this] { model_.OnNewDialogue(); });
  connect(exit_action_, &QAction::triggered, this, [this] { model_.OnExit(); });
  connect(input_line_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.OnInputChanged(ToEngine(text)); });
  connect(qApp, &QApplication::focusChanged, this, &MainWindow::FocusMoved);
  connect(loading_timer_, &QTimer::timeout, this, [this] { model_.OnLoadingTick(); });
  connect(idle_timer_, &QTimer::timeout, this, [this] { model_.OnSecond(); });
  connect(farewell_timer_, &QTimer::timeout, this, [this] { model_.OnFarewellTick(); });
}

// --- The desktop's font and colours -------------------------------------------

void MainWindow::FollowDesktop() {
  LayOut();
  PaintControls();
}

void MainWindow::LayOut() {
  font_scale_ = FontScale(QFontInfo(QApplication::font()).pointSizeF());
  centralWidget()->setFont(WindowFont(font_scale_));
  // What the controls need at that font: the input line its text's height,
  // the button its caption.
  const QSize button = say_button_->sizeHint();
  layout_ = LayOutWindow(font_scale_, input_line_->minimumSizeHint().height(), button.width(),
                         button.height());
  // The frames stand in the client area, the controls in their frames.
  chat_frame_->setGeometry(ToQRect(layout_.chat_frame));
  chat_view_->setGeometry(ToQRect(InFrame(layout_.chat_view, layout_.chat_frame)));
  input_frame_->setGeometry(ToQRect(layout_.input_frame));
  input_line_->setGeometry(ToQRect(InFrame(layout_.input_line, layout_.input_frame)));
  say_button_->setGeometry(ToQRect(InFrame(layout_.say_button, layout_.input_frame)));
  // The main window makes its status bar as tall as the bar's least height:
  // the designed one, or what the status font needs where that is more.
  statusBar()->setMinimumHeight(
      std::max(kLeastStatusBarHeight, statusBar()->sizeHint().height()));
}

void MainWindow::PaintControls() {
  const QPalette desktop = QApplication::palette();
  const QColor button_face = desktop.color(QPalette::Button);
  // The chat view's lines are black and red whatever the theme, so its
  // background is the button face only where both read on it.
  QPalette chat = chat_view_->palette();
  chat.setColor(QPalette::Base, ToQColor(ChatBackground(ToRgb(button_face))));
  chat.setColor(QPalette::Text, ToQColor(ColourOf(Speaker::kUser)));
  chat_view_->setPalette(chat);
  // The input line's text follows the theme, in the colour it gives for
  // text on the button face.
  QPalette input = input_line_->palette();
  input.setColor(QPalette::Base, button_face);
  input.setColor(QPalette::Text, desktop.color(QPalette::ButtonText));
  input_line_->setPalette(input);
}

QSize MainWindow::HeldSize() const {
  const QSize controls(layout_.ControlsWidth(), layout_.ControlsHeight());
  const QSize menu = menuBar()->sizeHint();
  const QSize status = statusBar()->sizeHint();
  return QSize(std::max({controls.width(), menu.width(), status.width()}),
               menu.height() + controls.height() + status.height());
}

void MainWindow::GrowToHold() {
  const QMargins margins = FrameMargins();
  const std::optional<Size> grown = placement_.GrownSize(
      ToSize(frameGeometry().size()), ToSize(HeldSize().grownBy(margins)),
      ToBox(screen()->availableGeometry()));
  if (grown) resize(QSize(grown->width, grown->height).shrunkBy(margins));
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The desktop's theme or font changed while the program runs.
  if (event->type() == QEvent::PaletteChange) PaintControls();
  if (event->type() == QEvent::FontChange) {
    // Queued: the status bar and the menu bar take the new font after the
    // window does, and their sizes count.
    QMetaObject::invokeMethod(
        this,
        [this] {
          LayOut();
          GrowToHold();
        },
        Qt::QueuedConnection);
  }
}

// --- Drawing what the model says ---------------------------------------------

void MainWindow::AppendChatLine(std::string_view text, Speaker speaker, bool first_line) {
  QTextCursor cursor(chat_view_->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(ToQColor(ColourOf(speaker)));
  // An empty document still holds one empty block: the first line takes it.
  if (!first_line) cursor.insertBlock();
  // The block's own format too, so that an empty line takes the colour.
  cursor.setBlockCharFormat(format);
  cursor.insertText(FromEngine(text), format);
  // The newest line in sight.
  chat_view_->verticalScrollBar()->setValue(chat_view_->verticalScrollBar()->maximum());
}

void MainWindow::ClearChat() { chat_view_->clear(); }

void MainWindow::ClearInput() { input_line_->clear(); }

void MainWindow::SetInputReadOnly(bool read_only) { input_line_->setReadOnly(read_only); }

void MainWindow::FocusInput() { input_line_->setFocus(); }

void MainWindow::SetSayEnabled(bool enabled) { say_button_->setEnabled(enabled); }

void MainWindow::SetStatus(StatusPanel panel, std::string_view text) {
  QLabel* label = panel == StatusPanel::kLoading ? loading_panel_ : learned_count_panel_;
  label->setText(FromEngine(text));
  GrowToHold();
}

void MainWindow::ShowError(std::string_view message) {
  errors_.ShowError(this, FromEngine(message));
}

QTimer* MainWindow::TimerOf(WindowTimer timer) const {
  switch (timer) {
    case WindowTimer::kLoadingSequence: return loading_timer_;
    case WindowTimer::kIdleSecond: return idle_timer_;
    case WindowTimer::kFarewellStep: return farewell_timer_;
  }
  return nullptr;
}

void MainWindow::StartTimer(WindowTimer timer, int interval_ms) {
  TimerOf(timer)->start(interval_ms);
}

void MainWindow::StopTimer(WindowTimer timer) { TimerOf(timer)->stop(); }

Box MainWindow::Frame() const { return ToBox(frameGeometry()); }

Size MainWindow::SmallestFrame() const {
  const QSize smallest = minimumSize().expandedTo(QSize(1, 1)).grownBy(FrameMargins());
  return Size{smallest.width(), smallest.height()};
}

void MainWindow::SetFrame(const Box& frame) {
  // From here on the farewell alone places the window.
  frame_refit_pending_ = false;
  placement_.FarewellMoves();
  // move() places the frame's corner, resize() sets the client size.
  const QMargins margins = FrameMargins();
  move(frame.left, frame.top);
  resize(QSize(frame.width, frame.height).shrunkBy(margins));
}

void MainWindow::Close() { close(); }

// --- Focus -------------------------------------------------------------------

void MainWindow::FocusMoved(QWidget* /*old_focus*/, QWidget* new_focus) {
  // Only the controls of this window: menus and error boxes are windows of
  // their own, and the menu bar takes the focus for keyboard navigation.
  if (new_focus == nullptr || new_focus == input_line_ || new_focus == menuBar()) return;
  if (new_focus->window() != this) return;
  // Queued: the focus change that is under way finishes first.
  QMetaObject::invokeMethod(this, [this] { model_.OnFocusLeftInput(); }, Qt::QueuedConnection);
}

// --- Placement ---------------------------------------------------------------

QMargins MainWindow::FrameMargins() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void MainWindow::FitFrameAndCentre() {
  fitted_margins_ = FrameMargins();
  const Box frame =
      placement_.FirstFrame(font_scale_, ToSize(HeldSize().grownBy(fitted_margins_)),
                            ToBox(screen()->availableGeometry()));
  resize(QSize(frame.width, frame.height).shrunkBy(fitted_margins_));
  // move() places the frame's corner.
  move(frame.left, frame.top);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  FitFrameAndCentre();
  // Without a frame yet, the window manager may still add one.
  frame_refit_pending_ = fitted_margins_.isNull();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) model_.OnClosed();
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (frame_refit_pending_ &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
       event->type() == QEvent::WindowActivate)) {
    const QMargins margins = FrameMargins();
    // While the window manager is still framing the window, the frame may
    // be reported empty or smaller than the window; only a frame around the
    // window tells its margins.
    const bool framed = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
                        margins.bottom() >= 0 && !margins.isNull();
    if (framed && margins != fitted_margins_) {
      frame_refit_pending_ = false;
      FitFrameAndCentre();
    }
  }
  return handled;
}

}  // namespace besedka
