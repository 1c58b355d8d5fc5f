// Search as you type in "Найти и исправить" under Wine, on a generated
// knowledge file: the window over KEYS key lines, a word typed into its
// search field one letter at a time, and for each keystroke the time from
// the letter to the list drawn (the model's search and the view's drawing,
// both on the window's thread); then, apart, the view's own drawing of the
// longest list it shows (the first 50 keys, each with its replies).
//   correction_search KEYS [WORD]
// Prints one line per keystroke, "typed=... ms=..." and "view_ms=...".
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "generated_base.h"
#include "text/wide_text.h"
#include "win32/correction_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace besedka;
  if (argc < 2) {
    std::fprintf(stderr, "usage: correction_search KEYS [WORD]\n");
    return 2;
  }
  const int keys = std::wcstol(argv[1], nullptr, 10);
  const std::wstring word = argc > 2 ? argv[2] : L"крокодил";
  const std::filesystem::path root = bench::MakeTemporaryFolder("correction-search");
  bench::WriteBaseFolder(root, bench::GenerateLines(keys));

  // A stand-in for the main window: a frame with an input line and a button.
  HWND chat = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 240, 300, 20, chat, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  HWND button = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 300, 240, 80, 20, chat, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  {
    CorrectionWindow window({chat, line, button}, [root] { return MakeDiskFileSystem(root); },
                            AskInBox);
    window.Model().OnOpen();
    const auto loading = Clock::now();
    while (window.Model().CurrentStep() != CorrectionModel::Step::kReady) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Pump();
      if (MillisecondsSince(loading) > 600000) {
        std::fprintf(stderr, "the knowledge never loaded\n");
        return 1;
      }
    }
    std::printf("keys=%d load_ms=%.0f\n", keys, MillisecondsSince(loading));

    HWND search = window.Control(CorrectionWindow::kSearchId);
    std::wstring typed;
    for (wchar_t letter : word) {
      typed += letter;
      const auto start = Clock::now();
      SendMessageW(search, WM_CHAR, letter, 1);
      // The search runs from a timer once the keystroke is taken (at least
      // USER_TIMER_MINIMUM, 10 ms, later), which the time includes.
      do {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
      } while (window.SearchPending());
      UpdateWindow(window.Control(CorrectionWindow::kMatchesId));
      std::printf("typed=%s ms=%.1f rows=%ld\n", WideToUtf8(typed).c_str(), MillisecondsSince(start),
                  static_cast<long>(SendMessageW(window.Control(CorrectionWindow::kMatchesId),
                                                 LB_GETCOUNT, 0, 0)));
    }

    // The view alone: the longest list drawn ten times.
    std::vector<CorrectionRow> rows;
    for (int key = 0; key < 50; ++key) {
      rows.push_back({CorrectionRow::Kind::kKey, "Ключ: КАК У ТЕБЯ ДЕЛА СЕГОДНЯ " + std::to_string(key), true});
      for (int reply = 0; reply < 5; ++reply) {
        rows.push_back({CorrectionRow::Kind::kReply, "    Хорошо, спасибо, а у тебя как?", reply == 0});
      }
    }
    const auto drawing = Clock::now();
    for (int round = 0; round < 10; ++round) {
      window.ShowMatches(rows, std::nullopt);
      UpdateWindow(window.Control(CorrectionWindow::kMatchesId));
    }
    std::printf("view_rows=%zu view_ms=%.2f\n", rows.size(), MillisecondsSince(drawing) / 10);
    // Its parts: the rows put into the list with drawing off, and the
    // drawing of the rows in view.
    HWND list = window.Control(CorrectionWindow::kMatchesId);
    const auto filling = Clock::now();
    for (int round = 0; round < 10; ++round) {
      SendMessageW(list, WM_SETREDRAW, FALSE, 0);
      SendMessageW(list, LB_RESETCONTENT, 0, 0);
      for (const CorrectionRow& row : rows) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(row.text).c_str()));
      }
      SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    std::printf("fill_ms=%.2f\n", MillisecondsSince(filling) / 10);
    const auto painting = Clock::now();
    for (int round = 0; round < 10; ++round) {
      InvalidateRect(list, nullptr, TRUE);
      UpdateWindow(list);
    }
    std::printf("paint_ms=%.2f\n", MillisecondsSince(painting) / 10);
  }
  DestroyWindow(chat);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
