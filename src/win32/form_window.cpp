// The knowledge windows' shared class, look and controls.
#include "win32/form_window.h"

#include <algorithm>
#include <cmath>

#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "win32/desktop_look.h"
#include "window/knowledge_window_place.h"
#include "window/window_layout.h"

namespace besedka {

FormLook LookAt(unsigned dpi) {
  FormLook look;
  look.dpi = dpi == 0 ? 96 : dpi;
  look.scale = WindowScale(look.dpi, MessageFontPoints(DesktopMetrics(look.dpi), look.dpi));
  look.font = MakeWindowFont(look.scale);
  return look;
}

FormLook LookNear(HWND window) { return LookAt(window != nullptr ? GetDpiForWindow(window) : 0); }

FormLook FormLayout::Follow(HWND form, unsigned dpi) {
  const FormLook look = LookAt(dpi);
  dpi_ = look.dpi;
  scale_ = look.scale;
  for (std::size_t i = 0; i < count_; ++i) {
    SendMessageW(GetDlgItem(form, places_[i].id), WM_SETFONT, reinterpret_cast<WPARAM>(look.font),
                 FALSE);
  }
  // The outer size for the client area kept, put right by what the frame
  // really takes where it differs from the system's figures (Wine draws
  // its frames at one DPI).
  const Size outer = OuterSize(form);
  const Size wanted{static_cast<int>(std::lround(std::max<double>(width_, least_.width) * scale_)),
                    static_cast<int>(std::lround(std::max<double>(height_, least_.height) * scale_))};
  following_ = true;
  SetWindowPos(form, nullptr, 0, 0, outer.width, outer.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(form, &client);
  if (client.right != wanted.width || client.bottom != wanted.height) {
    SetWindowPos(form, nullptr, 0, 0, outer.width + wanted.width - client.right,
                 outer.height + wanted.height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  following_ = false;
  OnSize(form);
  return look;
}

void FormLayout::OnSize(HWND form) {
  if (IsIconic(form)) return;
  RECT client{};
  GetClientRect(form, &client);
  if (!following_ && client.right > 0 && client.bottom > 0) {
    width_ = client.right / scale_;
    height_ = client.bottom / scale_;
  }
  const Box designed_area = Scaled({0, 0, designed_.width, designed_.height}, scale_);
  const double extra_x = client.right - designed_area.width;
  const double extra_y = client.bottom - designed_area.height;
  const auto round = [](double value) { return static_cast<int>(std::lround(value)); };
  for (std::size_t i = 0; i < count_; ++i) {
    const ControlPlace& control = places_[i];
    const Box place = Scaled(control.designed, scale_);
    const Anchor& anchor = control.anchor;
    SetWindowPos(GetDlgItem(form, control.id), nullptr,
                 place.left + round(extra_x * anchor.move_x),
                 place.top + round(extra_y * anchor.move_y),
                 std::max(0, place.width + round(extra_x * anchor.grow_x)),
                 std::max(0, place.height + round(extra_y * anchor.grow_y)),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(form, nullptr, TRUE);
}

void FormLayout::OnMinMax(HWND form, MINMAXINFO& limits) const {
  const Size least = OuterOf(form, least_.width, least_.height);
  limits.ptMinTrackSize.x = least.width;
  limits.ptMinTrackSize.y = least.height;
}

Size FormLayout::OuterSize(HWND form) const {
  return OuterOf(form, std::max<double>(width_, least_.width),
                 std::max<double>(height_, least_.height));
}

Size FormLayout::OuterOf(HWND form, double width, double height) const {
  RECT outer{0, 0, static_cast<LONG>(std::lround(width * scale_)),
             static_cast<LONG>(std::lround(height * scale_))};
  AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE)), dpi_);
  return Size{outer.right - outer.left, outer.bottom - outer.top};
}

void RegisterFormClass(HINSTANCE instance, const wchar_t* class_name, WNDPROC procedure) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(instance, class_name, &known)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = class_name;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  RegisterClassExW(&window_class);
}

namespace {
constexpr UINT_PTR kJobTimerId = 1;
}  // namespace

void StartJobTimer(HWND form, int interval_ms) {
  if (form != nullptr) SetTimer(form, kJobTimerId, static_cast<UINT>(interval_ms), nullptr);
}

void StopJobTimer(HWND form) {
  if (form != nullptr) KillTimer(form, kJobTimerId);
}

std::optional<LRESULT> AnswerFormMessage(FormEvents& form, FormFocus& focus, FormLayout& layout,
                                         HWND& window, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout.OnSize(window);
      return 0;
    case WM_GETMINMAXINFO:
      layout.OnMinMax(window, *reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_ACTIVATE:
      focus.OnActivate(window, wparam, lparam);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the layout at that DPI, where
      // the system suggests.
      form.FollowDesktop(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETTINGCHANGE:
      // The desktop's font may have changed.
      form.FollowDesktop(GetDpiForWindow(window));
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NEXTDLGCTL:
      MoveFocusAsDialogs(window, wparam, lparam);
      return 0;
    case WM_TIMER:
      if (wparam == kJobTimerId) form.OnJobTick();
      focus.OnTimer(window, wparam);
      return 0;
    case WM_CLOSE:
      form.OnCloseAsked();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window = nullptr;
      return 0;
    default:
      return std::nullopt;
  }
}

Box Scaled(const Box& designed, double scale) {
  const auto round = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
  return Box{round(designed.left), round(designed.top), round(designed.width),
             round(designed.height)};
}

HWND MakeControl(HWND parent, const wchar_t* window_class, std::string_view text, DWORD style,
                 const Box& place, WORD id, HFONT font,
                 const window_texts::AccessibleText& accessible) {
  const DWORD edge = (style & WS_BORDER) != 0 ? WS_EX_CLIENTEDGE : 0;
  HWND control = CreateWindowExW(
      edge, window_class, Utf8ToWide(text).c_str(), (style & ~WS_BORDER) | WS_CHILD | WS_VISIBLE,
      place.left, place.top, place.width, place.height, parent,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!accessible.name.empty()) {
    GiveAccessibleName(control, Utf8ToWide(accessible.name), Utf8ToWide(accessible.description));
  }
  return control;
}

void SizeAndCentre(HWND window, HWND owner, int client_width, int client_height, unsigned dpi) {
  RECT outer{0, 0, client_width, client_height};
  AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOver(window, owner);
}

void CentreOver(HWND window, HWND owner) {
  RECT own{};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  RECT around{};
  if (owner == nullptr || !GetWindowRect(owner, &around)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  }
  int left = around.left + (around.right - around.left - width) / 2;
  int top = around.top + (around.bottom - around.top - height) / 2;
  // Wholly on the owner's monitor, out of the task bar's way.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromRect(&around, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceBeside(HWND form, const ChatWindowParts& chat) {
  const Box line = ScreenBox(chat.input_line);
  const Box button = ScreenBox(chat.say_button);
  const int left = std::min(line.left, button.left);
  const int top = std::min(line.top, button.top);
  const Box strip{left, top, std::max(line.Right(), button.Right()) - left,
                  std::max(line.Bottom(), button.Bottom()) - top};
  const Box frame = KnowledgeWindowFrame(ScreenBox(chat.window), strip, ScreenBox(form).Extent(),
                                         WorkAreaOf(chat.window));
  SetWindowPos(form, nullptr, frame.left, frame.top, frame.width, frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

Box ScreenBox(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Box WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  return Box{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

void SetText(HWND window, std::string_view utf8) {
  SetWindowTextW(window, Utf8ToWide(utf8).c_str());
}

void MoveFocusAsDialogs(HWND window, WPARAM wparam, LPARAM lparam) {
  HWND next = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                   : GetNextDlgTabItem(window, GetFocus(), wparam != 0);
  if (next != nullptr) SetFocus(next);
}

}  // namespace besedka
