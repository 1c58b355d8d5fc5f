// The program's one window: the chat view, the input line with its button,
// the menu "Система", the status bar and the timers that drive start-up, idle
// remarks and the farewell.
#pragma once

#include <cstddef>
#include <string_view>

#include <QMainWindow>
#include <QMargins>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolButton;

namespace besedka {

class Dialogue;
class ErrorReporter;

// The main window. It owns every control, menu item and timer; the dialogue
// engine and the error reporter are given to it and must outlive it.
//
// Child widgets, actions and timers carry their numbered names as object
// names ("RichEdit1", "Edit1", "SpeedButton1", "N3", "Timer4", ...).
// The input polling has no timer: Timer1Timer runs whenever the input text
// changes and whenever the focus moves to another control of this window, so
// the idle program sleeps.
//
// A failure that ends a handler is shown through the reporter with its
// message exactly as raised; the window then goes on with the next event. At
// most one error box is open at a time: a failure raised while one is open
// (a timer ticks on behind a modal box) is not shown again on top of it.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  TForm1(Dialogue& dialogue, ErrorReporter& errors, QWidget* parent = nullptr);
  ~TForm1() override;

  // The window's own integer: 0 at creation, counted up by the farewell
  // animation and never reset.
  int Tag = 0;

  // The event handlers, named for the control and the event they serve.
  // Tests call them directly.

  // End of construction: loads the knowledge file.
  void FormCreate();
  // The Say command for the input line's text.
  void SpeedButton1Click();
  // "Новый диалог": empties the chat view, the transcript and the input line.
  void N2Click();
  // The Insert key: the Say command, whatever the button's enabled state.
  void N3Click();
  // "Выход": writes the log block and closes the window.
  void N4Click();
  // The input polling: the button and Insert are usable exactly while the
  // input line holds text; the focus goes back to the input line.
  void Timer1Timer();
  // One second of silence: maybe an idle remark.
  void Timer2Timer();
  // The loading sequence: shows the count of learned phrases and opens the
  // input; retried once a second while the knowledge file cannot be loaded.
  void Timer3Timer();
  // One step of the farewell animation; the 80th runs "Выход".
  void Timer4Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The builders, in the order the window is put together.
  void BuildWindow();
  void BuildFrames();
  void BuildChatView();
  void BuildInputLine();
  void BuildMenu();
  void BuildStatusBar();
  void BuildTimers();
  void ConnectInputPolling();

  // Runs a handler's body; an exception that escapes it is shown like any
  // other failure.
  template <typename Body>
  void Guarded(Body&& body);
  void ShowError(std::string_view message);
  void ShowError(const QString& message);

  // The Exit command; true when the log block was written and the window
  // closed.
  bool RunExit();
  void StartFarewell();
  void DriftAndShrink();

  // Adds to the chat view the engine's chat lines it does not show yet.
  void ShowNewChatLines();

  void FocusMoved(QWidget* old_focus, QWidget* new_focus);

  // Sets the outer size, frame included, and centres the window.
  void FitFrameAndCentre();
  QMargins FrameMargins() const;

  Dialogue& dialogue_;
  ErrorReporter& errors_;

  QFrame* TabControl1 = nullptr;
  QTextEdit* RichEdit1 = nullptr;
  QFrame* TabControl2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* Panel0 = nullptr;
  QLabel* Panel1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* Timer4 = nullptr;

  std::size_t shown_chat_lines_ = 0;
  bool error_box_open_ = false;
  bool shown_once_ = false;
  // The window manager may report the frame only after the first show; the
  // outer size is fitted again once, when it does.
  bool frame_refit_pending_ = false;
  QMargins fitted_margins_;
};

}  // namespace besedka
