// The main window on Windows: its controls, menu, status bar and timers,
// each event handed to the window model, and the drawing the model asks for.
#include "win32/main_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "text/utf16.h"
#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "win32/error_box.h"
#include "window/chat_colours.h"
#include "window/input_line.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

// The window's font: close to the classic dialog font the design was drawn
// in, and on every Windows with Cyrillic.
constexpr wchar_t kFontFace[] = L"Microsoft Sans Serif";

// Posted when the keyboard focus went to a control other than the input
// line: handled once the focus change under way has finished.
constexpr UINT kFocusLeftInputMessage = WM_APP + 1;

constexpr WORD kChatViewId = 201;
constexpr WORD kInputLineId = 202;
constexpr WORD kStatusBarId = 203;
constexpr UINT_PTR kControlSubclassId = 1;

// Far above the 255 characters of the rules, which the view applies itself:
// the Edit's own limit counts UTF-16 units and would cut first.
constexpr WPARAM kNoTextLimit = 0x7FFFFFFE;

void GiveAccessibleText(HWND control, const window_texts::AccessibleText& text) {
  GiveAccessibleName(control, Utf8ToWide(text.name), Utf8ToWide(text.description));
}

COLORREF ToColorRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }
Rgb ToRgb(COLORREF colour) {
  return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

UINT_PTR TimerId(WindowTimer timer) { return static_cast<UINT_PTR>(timer) + 1; }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// An Edit's selection, in UTF-16 units; the caret stands at its end.
struct Selection {
  DWORD start = 0;
  DWORD end = 0;
};
Selection SelectionOf(HWND edit) {
  Selection selection;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
               reinterpret_cast<LPARAM>(&selection.end));
  return selection;
}

bool HighContrast() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

NONCLIENTMETRICSW DesktopMetrics(unsigned dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics;
}

MainWindow* WindowOf(HWND window) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The text for the chat view: a NUL would end it early.
std::wstring ChatText(std::string_view bytes) {
  std::wstring text = Cp1251ToWide(bytes);
  std::replace(text.begin(), text.end(), L'\0', L' ');
  return text;
}

}  // namespace

MainWindow::MainWindow(Dialogue& dialogue, ErrorBox& errors, HINSTANCE instance)
    : errors_(errors),
      instance_(instance),
      model_(dialogue, *this) {
  LoadLibraryW(L"Msftedit.dll");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &MainWindow::WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  // The program's icon (resource 1), or the system's in a program without it.
  window_class.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  RegisterClassExW(&window_class);

  ACCEL insert{FVIRTKEY, VK_INSERT, kSayCommand};
  accelerators_ = CreateAcceleratorTableW(&insert, 1);

  // Until Show() knows the monitor and the frame, the size is the designed one.
  CreateWindowExW(0, kClassName, Utf8ToWide(window_texts::kCaption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                  kDesignedOuterWidth, kDesignedOuterHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  // The monitor's DPI from now on comes with WM_DPICHANGED.
  dpi_ = GetDpiForWindow(window_);
  if (dpi_ == 0) dpi_ = 96;
  FollowDesktop();
  model_.OnCreated();
}

MainWindow::~MainWindow() {
  if (IsWindow(window_)) DestroyWindow(window_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(window_font_), static_cast<HGDIOBJ>(status_font_),
                         static_cast<HGDIOBJ>(input_brush_)}) {
    if (object != nullptr) DeleteObject(object);
  }
}

// --- Construction ----------------------------------------------------------

void MainWindow::BuildControls() {
  // Every control is a child of the window itself, placed by hand, with no
  // layout: resizing the window leaves them alone. The frames are drawn.
  chat_view_ = CreateWindowExW(
      0, MSFTEDIT_CLASS, L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL,
      0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kChatViewId)), instance_,
      nullptr);
  // Wrapped at the view's width; no limit to how long a conversation grows.
  SendMessageW(chat_view_, EM_SETTARGETDEVICE, 0, 0);
  SendMessageW(chat_view_, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(kNoTextLimit));
  GiveAccessibleText(chat_view_, window_texts::kChatViewAccessible);

  input_line_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
      0, 0, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kInputLineId)), instance_,
      nullptr);
  SendMessageW(input_line_, EM_SETLIMITTEXT, kNoTextLimit, 0);
  SetWindowSubclass(input_line_, &MainWindow::InputLineProc, kControlSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  GiveAccessibleText(input_line_, window_texts::kInputLineAccessible);

  say_button_ = CreateWindowExW(0, WC_BUTTONW, Utf8ToWide(window_texts::kSay).c_str(),
                                WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, 0, 0, 0, 0,
                                window_,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSayCommand)),
                                instance_, nullptr);
  SetWindowSubclass(say_button_, &MainWindow::SayButtonProc, kControlSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  GiveAccessibleText(say_button_, window_texts::kSayButtonAccessible);

  status_bar_ = CreateWindowExW(
      0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window_,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStatusBarId)), instance_, nullptr);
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
  SetMenu(window_, bar);
}

// --- The monitor, the desktop's fonts and colours ------------------------------

void MainWindow::FollowDesktop() {
  LayOut();
  PaintControls();
  GrowToHold();
}

void MainWindow::LayOut() {
  const NONCLIENTMETRICSW metrics = DesktopMetrics(dpi_);
  const double message_points =
      std::abs(metrics.lfMessageFont.lfHeight) * 72.0 / static_cast<double>(dpi_);
  scale_ = WindowScale(dpi_, message_points);
  layout_ = LayOutWindow(scale_);

  HFONT old_window_font = window_font_;
  HFONT old_status_font = status_font_;
  window_font_ = CreateFontW(-static_cast<int>(std::lround(kDesignedFontPixels * scale_)), 0, 0,
                             0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, kFontFace);
  // The status bar keeps the system's own status font, at this monitor's DPI.
  status_font_ = CreateFontIndirectW(&metrics.lfStatusFont);
  for (HWND control : {chat_view_, input_line_, say_button_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_), TRUE);
  }
  SendMessageW(status_bar_, WM_SETFONT, reinterpret_cast<WPARAM>(status_font_), TRUE);
  if (old_window_font != nullptr) DeleteObject(old_window_font);
  if (old_status_font != nullptr) DeleteObject(old_status_font);

  const auto place = [](HWND control, const Box& box) {
    SetWindowPos(control, nullptr, box.left, box.top, box.width, box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(chat_view_, layout_.chat_view);
  place(input_line_, layout_.input_line);
  place(say_button_, layout_.say_button);
  LayOutStatusBar();
  InvalidateRect(window_, nullptr, TRUE);
}

int MainWindow::StatusTextWidth(const std::wstring& text) const {
  HDC dc = GetDC(status_bar_);
  const HGDIOBJ old = SelectObject(dc, status_font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(status_bar_, dc);
  return size.cx;
}

int MainWindow::StatusPadding() const {
  // Each panel's text between the panel's sunken edges, with a little room.
  return 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_) + MulDiv(6, static_cast<int>(dpi_), 96);
}

void MainWindow::LayOutStatusBar() {
  // The bar is as tall as its least height at this scale, or as its font needs.
  int borders[3] = {};
  SendMessageW(status_bar_, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  const int least_height = static_cast<int>(std::lround(kLeastStatusBarHeight * scale_));
  SendMessageW(status_bar_, SB_SETMINHEIGHT, std::max(0, least_height - 2 * borders[1]), 0);
  SendMessageW(status_bar_, WM_SIZE, 0, 0);

  const int first = StatusPanelWidth(kLoadingPanelLeastWidth, scale_,
                                     StatusTextWidth(status_texts_[0]), StatusPadding());
  // The last panel reaches to the bar's right end.
  int right_edges[2] = {first, -1};
  SendMessageW(status_bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(right_edges));
  for (int panel = 0; panel < 2; ++panel) {
    SendMessageW(status_bar_, SB_SETTEXTW, static_cast<WPARAM>(panel),
                 reinterpret_cast<LPARAM>(status_texts_[panel].c_str()));
  }
}

void MainWindow::PaintControls() {
  // The chat view's lines are black and red whatever the desktop's colours,
  // so its background is the button face only where both read on it.
  const COLORREF button_face = GetSysColor(COLOR_BTNFACE);
  SendMessageW(chat_view_, EM_SETBKGNDCOLOR, 0,
               static_cast<LPARAM>(ToColorRef(ChatBackground(ToRgb(button_face)))));
  // The input line sits on the button face, its text in the colour the
  // desktop gives text there; a high-contrast theme has colours of its own
  // for fields that take text.
  const bool high_contrast = HighContrast();
  input_background_ = high_contrast ? GetSysColor(COLOR_WINDOW) : button_face;
  input_text_ = GetSysColor(high_contrast ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  if (input_brush_ != nullptr) DeleteObject(input_brush_);
  input_brush_ = CreateSolidBrush(input_background_);
  InvalidateRect(window_, nullptr, TRUE);
  InvalidateRect(input_line_, nullptr, TRUE);
}

SIZE MainWindow::HeldClientSize() const {
  RECT status{};
  GetWindowRect(status_bar_, &status);
  const int status_height = status.bottom - status.top;
  const int padding = StatusPadding();
  const int grip = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
  const int panels =
      StatusPanelWidth(kLoadingPanelLeastWidth, scale_, StatusTextWidth(status_texts_[0]),
                       padding) +
      StatusPanelWidth(kCountPanelLeastWidth, scale_, StatusTextWidth(status_texts_[1]),
                       padding) +
      grip;
  return SIZE{std::max(layout_.ControlsWidth(), panels), layout_.ControlsHeight() + status_height};
}

SIZE MainWindow::OuterSize(SIZE client) const {
  RECT rect{0, 0, client.cx, client.cy};
  AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), TRUE,
                           static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi_);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void MainWindow::GrowToHold() {
  const std::optional<Size> grown = placement_.GrownSize(Frame().Extent(), HeldOuterSize(),
                                                         WorkArea());
  if (!grown) return;
  SetWindowPos(window_, nullptr, 0, 0, grown->width, grown->height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Size MainWindow::HeldOuterSize() const {
  const SIZE held = OuterSize(HeldClientSize());
  return Size{static_cast<int>(held.cx), static_cast<int>(held.cy)};
}

Box MainWindow::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  return Box{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

void MainWindow::Show(int show_command) {
  const Box frame = placement_.FirstFrame(scale_, HeldOuterSize(), WorkArea());
  SetWindowPos(window_, nullptr, frame.left, frame.top, frame.width, frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
}

// --- Events --------------------------------------------------------------------

bool MainWindow::TranslateKey(MSG& msg) {
  return IsWindow(window_) && TranslateAcceleratorW(window_, accelerators_, &msg) != 0;
}

int MainWindow::RunEvents() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  MainWindow* self = WindowOf(window);
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      BuildMenu();
      BuildControls();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case kFocusLeftInputMessage:
      if (GetFocus() != input_line_) model_.OnFocusLeftInput();
      return 0;
    case WM_SETFOCUS:
      // The window's focus is the input line's.
      SetFocus(input_line_);
      return 0;
    case WM_TIMER:
      if (wparam == TimerId(WindowTimer::kLoadingSequence)) model_.OnLoadingTick();
      if (wparam == TimerId(WindowTimer::kIdleSecond)) model_.OnSecond();
      if (wparam == TimerId(WindowTimer::kFarewellStep)) model_.OnFarewellTick();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // A read-only Edit asks as a static control does.
      if (reinterpret_cast<HWND>(lparam) == input_line_) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetBkColor(dc, input_background_);
        SetTextColor(dc, input_text_);
        return reinterpret_cast<LRESULT>(input_brush_);
      }
      break;
    case WM_PAINT:
      DrawFrames();
      return 0;
    case WM_SIZE:
      // Only the status bar moves: it keeps to the bottom edge.
      LayOutStatusBar();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the layout at that DPI, in the
      // place and size the system suggests for it.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      dpi_ = HIWORD(wparam);
      LayOut();
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      GrowToHold();
      return 0;
    }
    case WM_SYSCOLORCHANGE:
      // The common controls hear of it only from their parent.
      SendMessageW(status_bar_, WM_SYSCOLORCHANGE, 0, 0);
      SendMessageW(chat_view_, WM_SYSCOLORCHANGE, 0, 0);
      PaintControls();
      return 0;
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // Fonts, high contrast or the theme: everything again.
      FollowDesktop();
      break;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      model_.OnClosed();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void MainWindow::OnCommand(WORD id, WORD code, HWND control) {
  if (control == chat_view_ && code == EN_SETFOCUS) {
    PostMessageW(window_, kFocusLeftInputMessage, 0, 0);
    return;
  }
  if (control == input_line_) {
    if (code == EN_CHANGE) OnInputEdited();
    return;
  }
  switch (id) {
    case kNewDialogueCommand:
      model_.OnNewDialogue();
      break;
    case kExitCommand:
      model_.OnExit();
      break;
    case kSayCommand:
      // From the button, or from the Insert key's accelerator.
      if (control == say_button_) {
        model_.OnSay();
      } else {
        model_.OnInsertKey();
      }
      break;
    default:
      break;
  }
}

void MainWindow::OnInputEdited() {
  if (fitting_input_) return;
  const std::wstring wide = WindowText(input_line_);
  const Utf16InputEdit fitted =
      FitUtf16InputEdit(Utf16Of(input_text_before_), Utf16Of(wide), SelectionOf(input_line_).end);
  if (fitted.text != Utf16Of(wide)) {
    fitting_input_ = true;
    SetWindowTextW(input_line_, WideOf(fitted.text).c_str());
    SendMessageW(input_line_, EM_SETSEL, fitted.caret, static_cast<LPARAM>(fitted.caret));
    fitting_input_ = false;
  }
  input_text_before_ = WideOf(fitted.text);
  model_.OnInputChanged(Utf16ToCp1251(fitted.text));
}

void MainWindow::PasteIntoInputLine() {
  if ((GetWindowLongPtrW(input_line_, GWL_STYLE) & ES_READONLY) != 0) return;
  std::wstring pasted;
  if (!OpenClipboard(input_line_)) return;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      pasted = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();

  // What the paste would make of the line, fitted to the rules; the part
  // kept of the pasted text replaces the selection as the Edit's own paste
  // would, so that it can be undone. The text before the selection is
  // already within the rules and stays as it is.
  const std::wstring wide = WindowText(input_line_);
  const Selection selection = SelectionOf(input_line_);
  const std::wstring proposed =
      wide.substr(0, selection.start) + pasted + wide.substr(selection.end);
  const Utf16InputEdit fitted = FitUtf16InputEdit(Utf16Of(wide), Utf16Of(proposed),
                                                  selection.start + pasted.size());
  const std::wstring kept =
      WideOf(std::u16string_view(fitted.text).substr(selection.start, fitted.caret - selection.start));
  SendMessageW(input_line_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
}

LRESULT CALLBACK MainWindow::InputLineProc(HWND control, UINT message, WPARAM wparam,
                                           LPARAM lparam, UINT_PTR /*id*/, DWORD_PTR data) {
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &MainWindow::InputLineProc, kControlSubclassId);
  }
  return reinterpret_cast<MainWindow*>(data)->OnInputLineMessage(message, wparam, lparam);
}

LRESULT MainWindow::OnInputLineMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR:
      // Enter runs no command and types nothing, without a beep.
      if (wparam == L'\r' || wparam == L'\n') return 0;
      break;
    case WM_PASTE:
      PasteIntoInputLine();
      return 0;
    default:
      break;
  }
  return DefSubclassProc(input_line_, message, wparam, lparam);
}

LRESULT CALLBACK MainWindow::SayButtonProc(HWND control, UINT message, WPARAM wparam,
                                           LPARAM lparam, UINT_PTR /*id*/, DWORD_PTR data) {
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &MainWindow::SayButtonProc, kControlSubclassId);
  }
  return reinterpret_cast<MainWindow*>(data)->OnSayButtonMessage(message, wparam, lparam);
}

LRESULT MainWindow::OnSayButtonMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The button never takes the keyboard focus: a press is followed here
  // rather than by the button's own handling, which would take it.
  const auto inside = [this, lparam] {
    RECT rect{};
    GetClientRect(say_button_, &rect);
    const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    return PtInRect(&rect, point) != FALSE;
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(say_button_)) return 0;
      say_pressed_ = true;
      SetCapture(say_button_);
      SendMessageW(say_button_, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (say_pressed_) SendMessageW(say_button_, BM_SETSTATE, inside(), 0);
      break;
    case WM_LBUTTONUP:
      if (say_pressed_) {
        say_pressed_ = false;
        const bool clicked = inside();
        if (GetCapture() == say_button_) ReleaseCapture();
        SendMessageW(say_button_, BM_SETSTATE, FALSE, 0);
        if (clicked) {
          SendMessageW(window_, WM_COMMAND, MAKEWPARAM(kSayCommand, BN_CLICKED),
                       reinterpret_cast<LPARAM>(say_button_));
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (say_pressed_ && reinterpret_cast<HWND>(lparam) != say_button_) {
        say_pressed_ = false;
        SendMessageW(say_button_, BM_SETSTATE, FALSE, 0);
      }
      break;
    case WM_SETFOCUS:
      // Should anything give it the focus all the same, it goes back.
      PostMessageW(window_, kFocusLeftInputMessage, 0, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(say_button_, message, wparam, lparam);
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

// --- Drawing what the model says ---------------------------------------------

void MainWindow::AppendChatLine(std::string_view text, Speaker speaker, bool first_line) {
  // At the end, wherever the user has put the caret or a selection.
  GETTEXTLENGTHEX length_of{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT end =
      SendMessageW(chat_view_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length_of), 0);
  SendMessageW(chat_view_, EM_SETSEL, static_cast<WPARAM>(end), end);
  // The colour of what is inserted next: the new line and its line break,
  // so that an empty line keeps it too.
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = ToColorRef(ColourOf(speaker));
  SendMessageW(chat_view_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  const std::wstring line = (first_line ? L"" : L"\r") + ChatText(text);
  SendMessageW(chat_view_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  // The newest line in sight.
  SendMessageW(chat_view_, WM_VSCROLL, SB_BOTTOM, 0);
}

void MainWindow::ClearChat() {
  SetWindowTextW(chat_view_, L"");
}

void MainWindow::ClearInput() { SetWindowTextW(input_line_, L""); }

void MainWindow::SetInputReadOnly(bool read_only) {
  SendMessageW(input_line_, EM_SETREADONLY, read_only, 0);
}

void MainWindow::FocusInput() {
  if (GetFocus() != input_line_) SetFocus(input_line_);
}

void MainWindow::SetSayEnabled(bool enabled) { EnableWindow(say_button_, enabled); }

void MainWindow::SetStatus(StatusPanel panel, std::string_view text) {
  status_texts_[panel == StatusPanel::kLoading ? 0 : 1] = Cp1251ToWide(text);
  LayOutStatusBar();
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
