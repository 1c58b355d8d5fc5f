// The main window on Windows: its controls, menu, layout and placement, and
// the drawing the window model asks for (its messages: main_window_events.cpp).
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "text/wide_text.h"
#include "win32/chat_rich_edit.h"
#include "win32/correction_window.h"
#include "win32/desktop_look.h"
#include "win32/error_box.h"
#include "win32/input_line_edit.h"
#include "win32/main_window_class.h"
#include "win32/say_button.h"
#include "win32/status_bar.h"
#include "win32/teaching_window.h"
#include "win32/window_messages.h"
#include "window/chat_colours.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

void Place(HWND control, const Box& box) {
  SetWindowPos(control, nullptr, box.left, box.top, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

MainWindow::MainWindow(Dialogue& dialogue, ErrorBox& errors, HINSTANCE instance,
                       KnowledgeWiring knowledge)
    : errors_(errors), instance_(instance), model_(dialogue, *this),
      knowledge_(std::move(knowledge)) {
  RegisterMainWindowClass(instance_, kClassName, &MainWindow::WindowProc);
  BuildWindow();
  if (window_ == nullptr) return;
  BuildChatView();
  BuildInputLine();
  BuildSayButton();
  BuildMenu();
  BuildStatusBar();
  BuildAccelerators();
  BuildKnowledgeWindows();
  FollowDesktop();
  model_.OnCreated();
}

MainWindow::~MainWindow() {
  // The controls' windows, and the knowledge windows it owns, go before the
  // objects that handle their messages.
  if (IsWindow(window_)) DestroyWindow(window_);
  correction_.reset();
  teaching_.reset();
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (window_font_ != nullptr) DeleteObject(window_font_);
}

HWND MainWindow::ChatView() const { return chat_view_->Handle(); }
HWND MainWindow::InputLine() const { return input_line_->Handle(); }
HWND MainWindow::SayButton() const { return say_button_->Handle(); }
HWND MainWindow::StatusBar() const { return status_bar_->Handle(); }

UINT_PTR MainWindow::TimerId(WindowTimer timer) { return static_cast<UINT_PTR>(timer) + 1; }

// --- Construction ----------------------------------------------------------

void MainWindow::BuildWindow() {
  // Until Show() knows the monitor and the frame, the size is the designed one.
  CreateWindowExW(0, kClassName, Utf8ToWide(window_texts::kCaption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                  kDesignedOuterWidth, kDesignedOuterHeight, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return;
  // The monitor's DPI from now on comes with WM_DPICHANGED.
  dpi_ = GetDpiForWindow(window_);
  if (dpi_ == 0) dpi_ = 96;
}

// Every control is a child of the window itself, placed by hand, with no
// layout: resizing the window leaves them alone. The frames are drawn.
void MainWindow::BuildChatView() {
  chat_view_ = std::make_unique<ChatRichEdit>(window_, kChatViewId, instance_);
}

void MainWindow::BuildInputLine() {
  input_line_ = std::make_unique<InputLineEdit>(
      window_, kInputLineId, instance_, [this](std::string text) { model_.OnInputChanged(text); });
}

void MainWindow::BuildSayButton() {
  say_button_ = std::make_unique<SayButtonControl>(window_, kSayCommand, instance_, [this] {
    PostMessageW(window_, kFocusLeftInputMessage, 0, 0);
  });
}

void MainWindow::BuildMenu() {
  HMENU system = CreatePopupMenu();
  AppendMenuW(system, MF_STRING, kNewDialogueCommand,
              Utf8ToWide(window_texts::kNewDialogue).c_str());
  // The separator between the items carries the Insert key in the menu's
  // design; a separator takes no key here, so the key is the accelerator's.
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(system, MF_STRING, kExitCommand, Utf8ToWide(window_texts::kExit).c_str());
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(system),
              Utf8ToWide(window_texts::kSystemMenu).c_str());
  HMENU knowledge = CreatePopupMenu();
  AppendMenuW(knowledge, MF_STRING, kTeachFromFileCommand,
              Utf8ToWide(window_texts::kTeachFromFile).c_str());
  AppendMenuW(knowledge, MF_STRING, kFindAndCorrectCommand,
              Utf8ToWide(window_texts::kFindAndCorrect).c_str());
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(knowledge),
              Utf8ToWide(window_texts::kKnowledgeMenu).c_str());
  SetMenu(window_, bar);
}

void MainWindow::BuildStatusBar() {
  status_bar_ = std::make_unique<StatusBarControl>(window_, kStatusBarId, instance_);
}

void MainWindow::BuildAccelerators() {
  ACCEL insert{FVIRTKEY, VK_INSERT, kSayCommand};
  accelerators_ = CreateAcceleratorTableW(&insert, 1);
}

void MainWindow::BuildKnowledgeWindows() {
  // Windows of their own, not owned by this one (an owned window stays
  // above its owner and would cover the chat); they close with it.
  const ChatWindowParts chat{window_, InputLine(), SayButton()};
  teaching_ = std::make_unique<TeachingWindow>(chat, knowledge_.make_files, knowledge_.ask);
  correction_ = std::make_unique<CorrectionWindow>(chat, knowledge_.make_files, knowledge_.ask);
  // A file dropped onto the window is taught from, after a question.
  DragAcceptFiles(window_, TRUE);
}

// --- The monitor, the desktop's fonts and colours ------------------------------

void MainWindow::FollowDesktop() {
  LayOut();
  PaintControls();
  GrowToHold();
}

void MainWindow::LayOut() {
  const NONCLIENTMETRICSW metrics = DesktopMetrics(dpi_);
  scale_ = WindowScale(dpi_, MessageFontPoints(metrics, dpi_));
  layout_ = LayOutWindow(scale_);

  HFONT old_window_font = window_font_;
  window_font_ = MakeWindowFont(scale_);
  for (HWND control : {ChatView(), InputLine(), SayButton()}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_), TRUE);
  }
  if (old_window_font != nullptr) DeleteObject(old_window_font);
  // The status bar keeps the system's own status font, at this monitor's DPI.
  status_bar_->Follow(metrics.lfStatusFont, dpi_, scale_);

  Place(ChatView(), layout_.chat_view);
  Place(InputLine(), layout_.input_line);
  Place(SayButton(), layout_.say_button);
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::PaintControls() {
  // The chat view's lines are black and red whatever the desktop's colours,
  // so its background is the button face only where both read on it.
  const COLORREF button_face = GetSysColor(COLOR_BTNFACE);
  chat_view_->SetBackground(ChatBackground(ToRgb(button_face)));
  input_line_->Paint();
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::DrawFrames() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  // Each frame a raised 3-D border, as an empty tab control shows.
  for (const Box& frame : {layout_.chat_frame, layout_.input_frame}) {
    RECT rect{frame.left, frame.top, frame.Right(), frame.Bottom()};
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
  }
  EndPaint(window_, &paint);
}

// --- Placement -------------------------------------------------------------------

Size MainWindow::HeldOuterSize() const {
  RECT rect{0, 0, std::max(layout_.ControlsWidth(), status_bar_->HeldWidth()),
            layout_.ControlsHeight() + status_bar_->Height()};
  AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), TRUE,
                           static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi_);
  return Size{rect.right - rect.left, rect.bottom - rect.top};
}

Box MainWindow::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  return Box{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

void MainWindow::GrowToHold() {
  const std::optional<Size> grown =
      placement_.GrownSize(Frame().Extent(), HeldOuterSize(), WorkArea());
  if (!grown) return;
  SetWindowPos(window_, nullptr, 0, 0, grown->width, grown->height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Show(int show_command) {
  const Box frame = placement_.FirstFrame(scale_, HeldOuterSize(), WorkArea());
  SetWindowPos(window_, nullptr, frame.left, frame.top, frame.width, frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
}

// --- Drawing what the model says ---------------------------------------------

void MainWindow::AppendChatLine(std::string_view text, Speaker speaker, bool first_line) {
  chat_view_->Append(text, ColourOf(speaker), first_line);
}

void MainWindow::ClearChat() { chat_view_->Clear(); }

void MainWindow::ClearInput() { SetWindowTextW(InputLine(), L""); }

void MainWindow::SetInputReadOnly(bool read_only) {
  SendMessageW(InputLine(), EM_SETREADONLY, read_only, 0);
}

void MainWindow::FocusInput() {
  if (GetFocus() != InputLine()) SetFocus(InputLine());
}

void MainWindow::SetSayEnabled(bool enabled) { EnableWindow(SayButton(), enabled); }

void MainWindow::SetStatus(StatusPanel panel, std::string_view text) {
  status_bar_->SetText(panel == StatusPanel::kLoading ? 0 : 1, Cp1251ToWide(text));
  GrowToHold();
}

void MainWindow::ShowError(std::string_view message) {
  errors_.Show(window_, Cp1251ToWide(message));
}

void MainWindow::StartTimer(WindowTimer timer, int interval_ms) {
  SetTimer(window_, TimerId(timer), static_cast<UINT>(std::max(interval_ms, 0)), nullptr);
}

void MainWindow::StopTimer(WindowTimer timer) {
  if (window_ != nullptr) KillTimer(window_, TimerId(timer));
}

Box MainWindow::Frame() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Size MainWindow::SmallestFrame() const {
  return Size{GetSystemMetricsForDpi(SM_CXMINTRACK, dpi_),
              GetSystemMetricsForDpi(SM_CYMINTRACK, dpi_)};
}

void MainWindow::SetFrame(const Box& frame) {
  if (window_ == nullptr) return;
  // From here on the farewell alone places the window.
  placement_.FarewellMoves();
  SetWindowPos(window_, nullptr, frame.left, frame.top, frame.width, frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Close() {
  if (window_ != nullptr) DestroyWindow(window_);
}

}  // namespace besedka
