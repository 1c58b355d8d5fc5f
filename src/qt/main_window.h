// The program's one window on Qt: a thin view over the window model. It
// builds the controls, forwards each event to the model and draws what the
// model says.
#pragma once

#include <QMainWindow>
#include <QMargins>

#include "window/background_job.h"
#include "window/window_layout.h"
#include "window/window_placement.h"
#include "window/window_model.h"
#include "window/window_view.h"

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
class KnowledgeMenu;

// The main window. It owns every control, menu item and timer, and the
// window model; the dialogue engine and the error reporter are given to it
// and must outlive it. The menu "Знания" (KnowledgeMenu) gets its jobs'
// file systems from make_files. Child widgets, actions and timers carry object names
// that say what they are ("ChatView", "InputLine", "SayButton",
// "FarewellTimer", ...).
//
// The input line's state needs no polling timer: the model hears of every
// change of the text and of every move of the focus to another control of
// this window, so the idle program sleeps.
class MainWindow : public QMainWindow, private WindowView {
  Q_OBJECT

 public:
  MainWindow(Dialogue& dialogue, ErrorReporter& errors, FileSystemMaker make_files,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The model behind the window, for tests that step its time.
  WindowModel& Model() { return model_; }
  // The menu "Знания" with its windows.
  KnowledgeMenu& Knowledge() { return *knowledge_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The builders, in the order the window is put together.
  void BuildWindow();
  void BuildFrames();
  void BuildChatView();
  void BuildInputLine();
  void BuildMenu(FileSystemMaker make_files);
  void BuildStatusBar();
  void BuildTimers();
  void ConnectEvents();

  // The desktop's font and colours: the layout at its font, the controls
  // painted for its theme, again whenever either changes.
  void FollowDesktop();
  void LayOut();
  void PaintControls();
  // The client size that holds the menu bar, the controls and the status
  // bar with its texts, at their fonts.
  QSize HeldSize() const;
  // Enlarges the window to HeldSize() where it is smaller, so that no text
  // is cut, as far as the screen allows; never shrinks it.
  void GrowToHold();

  // WindowView: drawing what the model says.
  void AppendChatLine(std::string_view text, Speaker speaker, bool first_line) override;
  void ClearChat() override;
  void ClearInput() override;
  void SetInputReadOnly(bool read_only) override;
  void FocusInput() override;
  void SetSayEnabled(bool enabled) override;
  void SetStatus(StatusPanel panel, std::string_view text) override;
  void ShowError(std::string_view message) override;
  void StartTimer(WindowTimer timer, int interval_ms) override;
  void StopTimer(WindowTimer timer) override;
  Box Frame() const override;
  Size SmallestFrame() const override;
  void SetFrame(const Box& frame) override;
  void Close() override;

  QTimer* TimerOf(WindowTimer timer) const;
  void FocusMoved(QWidget* old_focus, QWidget* new_focus);

  // Sets the outer size, frame included, and centres the window.
  void FitFrameAndCentre();
  QMargins FrameMargins() const;

  ErrorReporter& errors_;
  WindowModel model_;

  QFrame* chat_frame_ = nullptr;
  QTextEdit* chat_view_ = nullptr;
  QFrame* input_frame_ = nullptr;
  QLineEdit* input_line_ = nullptr;
  QToolButton* say_button_ = nullptr;
  QMenu* system_menu_ = nullptr;
  QAction* new_dialogue_action_ = nullptr;
  QAction* say_action_ = nullptr;
  QAction* exit_action_ = nullptr;
  KnowledgeMenu* knowledge_ = nullptr;
  QLabel* loading_panel_ = nullptr;
  QLabel* learned_count_panel_ = nullptr;
  QTimer* loading_timer_ = nullptr;
  QTimer* idle_timer_ = nullptr;
  QTimer* farewell_timer_ = nullptr;

  WindowLayout layout_;
  double font_scale_ = 1.0;

  WindowPlacement placement_;
  bool shown_once_ = false;
  // The window manager may report the frame only after the first show; the
  // outer size is fitted again once, when it does, unless the farewell has
  // begun to place the window.
  bool frame_refit_pending_ = false;
  QMargins fitted_margins_;
};

}  // namespace besedka
