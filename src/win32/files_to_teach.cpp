// The open dialog and the dropped files.
#include "win32/files_to_teach.h"

#include <commdlg.h>

#include "text/wide_text.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

namespace texts = window_texts;

// The dialog's filters as Windows takes them: "name (patterns)", then the
// patterns with ";" between them, each ended by a NUL, a NUL at the end.
std::wstring Filters() {
  std::wstring filters;
  for (const texts::FileFilter& filter : texts::kTeachingFileFilters) {
    filters += Utf8ToWide(filter.name) + L" (" + Utf8ToWide(filter.patterns) + L")";
    filters += L'\0';
    for (wchar_t unit : Utf8ToWide(filter.patterns)) filters += unit == L' ' ? L';' : unit;
    filters += L'\0';
  }
  filters += L'\0';
  return filters;
}

}  // namespace

std::vector<std::string> ChooseFilesToTeach(HWND owner) {
  const std::wstring filters = Filters();
  const std::wstring title = Utf8ToWide(texts::kTeachingFileDialogTitle);
  // Room for many long names.
  std::wstring chosen(64 * 1024, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = static_cast<DWORD>(chosen.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                 OFN_HIDEREADONLY;
  std::vector<std::string> paths;
  if (!GetOpenFileNameW(&dialog)) return paths;
  // One file: its full path. Several: the folder, then each name.
  std::vector<std::wstring> parts;
  for (const wchar_t* part = chosen.c_str(); *part != L'\0'; part += wcslen(part) + 1) {
    parts.emplace_back(part);
  }
  if (parts.size() == 1) {
    paths.push_back(WideToUtf8(parts[0]));
  } else {
    std::wstring folder = parts[0];
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(WideToUtf8(folder + parts[i]));
  }
  return paths;
}

std::vector<std::string> DroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1u, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(WideToUtf8(path));
  }
  return paths;
}

}  // namespace besedka
