// The Windows window under test: its engine over an in-memory phrase base,
// an error box that records instead of opening, and ways to reach the
// window's controls, type into them and let its events run.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "text/wide_text.h"

namespace besedka::win32_test {

// Records each message instead of opening a box.
class RecordingErrorBox : public ErrorBox {
 public:
  void Show(HWND /*owner*/, const std::wstring& message) override { messages.push_back(message); }
  std::vector<std::wstring> messages;
};

using test_support::CrLfLines;
using test_support::W;

inline std::wstring Wide(std::string_view utf8) { return Cp1251ToWide(Utf8ToCp1251(utf8)); }

inline std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline RECT ClientRectOf(HWND control) {
  // The control's place in its parent's client area.
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Handles the thread's pending events, the Insert key through the window's
// accelerator as the program's own loop does; for at least wait_ms.
inline void Pump(MainWindow* window, int wait_ms = 0) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(wait_ms);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (window != nullptr && window->TranslateKey(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
}

// Types text into a control as the keyboard does, one WM_CHAR per UTF-16 unit.
inline void Type(HWND control, std::wstring_view text) {
  for (wchar_t unit : text) SendMessageW(control, WM_CHAR, unit, 1);
}

// Puts text on the clipboard and pastes it into the control.
inline void Paste(HWND control, std::wstring_view text) {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* units = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), units);
    units[text.size()] = L'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  }
  SendMessageW(control, WM_PASTE, 0, 0);
}

// A key pressed and released, through the thread's queue as the keyboard's
// keys come.
inline void PressKey(HWND control, WORD key) {
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Input as the keyboard and the mouse give it, through the system's input
// queue: it goes to the window that has the keyboard focus (under the
// pointer), as the person's would, and counts as the person's input.
inline void SendKeyboard(WORD key, wchar_t unit) {
  INPUT events[2] = {};
  for (INPUT& event : events) {
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = key;
    event.ki.wScan = unit;
    event.ki.dwFlags = unit != 0 ? KEYEVENTF_UNICODE : 0;
  }
  events[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  SendInput(2, events, sizeof(INPUT));
}
inline void TypeInput(std::wstring_view text) {
  for (wchar_t unit : text) SendKeyboard(0, unit);
}
inline void PressKeyInput(WORD key) { SendKeyboard(key, 0); }
// A left click in the middle of window.
inline void ClickInput(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT events[2] = {};
  events[0].type = events[1].type = INPUT_MOUSE;
  events[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  events[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, events, sizeof(INPUT));
}

// The text of a status bar's panel.
inline std::wstring PanelText(HWND status_bar, int panel) {
  const auto length = LOWORD(SendMessageW(status_bar, SB_GETTEXTLENGTHW, panel, 0));
  std::wstring text(length + 1u, L'\0');
  SendMessageW(status_bar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

// The window with its engine over an in-memory base in which statements get
// "Ответ." and questions "Вопрос?".
struct Harness {
  Harness() { test_support::PutKnownAnswersBase(files); }
  ~Harness() {
    window.reset();
    Pump(nullptr);
  }

  // Creates the window; the idle timer is stopped, so that only the test
  // passes time.
  MainWindow& Create() {
    window = std::make_unique<MainWindow>(dialogue, errors, GetModuleHandleW(nullptr));
    KillTimer(window->Handle(), MainWindow::TimerId(WindowTimer::kIdleSecond));
    return *window;
  }
  MainWindow& Start() {
    Create();
    window->Model().OnLoadingTick();
    return *window;
  }
  // Started, shown and active, as the user sees it.
  MainWindow& Show() {
    Start();
    window->Show(SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    Pump(window.get(), 50);
    return *window;
  }

  HWND Input() const { return window->InputLine(); }
  HWND Button() const { return window->SayButton(); }
  HWND Chat() const { return window->ChatView(); }

  std::wstring Panel(int panel) const { return PanelText(window->StatusBar(), panel); }

  // The chat view as drawn: each line's text and colour.
  struct ShownLine {
    std::wstring text;
    COLORREF colour;
    bool operator==(const ShownLine&) const = default;
  };
  std::vector<ShownLine> Shown() const {
    std::vector<ShownLine> lines;
    GETTEXTLENGTHEX length_of{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const auto length = SendMessageW(Chat(), EM_GETTEXTLENGTHEX,
                                     reinterpret_cast<WPARAM>(&length_of), 0);
    if (length == 0) return lines;
    const auto count = SendMessageW(Chat(), EM_GETLINECOUNT, 0, 0);
    for (LRESULT line = 0; line < count; ++line) {
      const auto start = SendMessageW(Chat(), EM_LINEINDEX, line, 0);
      const auto size = SendMessageW(Chat(), EM_LINELENGTH, start, 0);
      std::wstring text(static_cast<std::size_t>(size) + 2, L'\0');
      TEXTRANGEW range{{static_cast<LONG>(start), static_cast<LONG>(start + size)}, text.data()};
      text.resize(static_cast<std::size_t>(
          SendMessageW(Chat(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
      // The colour of the line's first character; of an empty line, that of
      // the break that opens it, which came with it.
      const LRESULT first = size > 0 ? start : start - 1;
      SendMessageW(Chat(), EM_SETSEL, first, first + 1);
      CHARFORMAT2W format{};
      format.cbSize = sizeof format;
      SendMessageW(Chat(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
      lines.push_back({text, format.crTextColor});
    }
    return lines;
  }

  test_support::MemoryFileSystem files;
  test_support::ScriptedRandom random;
  test_support::FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
  RecordingErrorBox errors;
  std::unique_ptr<MainWindow> window;
};

}  // namespace besedka::win32_test
