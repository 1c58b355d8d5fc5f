// UTF-8 to UTF-16 and back with the system's own conversions.
#include "text/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace besedka {

std::wstring Utf8ToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Text beyond INT_MAX bytes is no name or line of ours; it is cut there.
  const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wide_size);
  return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX / 3));
  const int utf8_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), utf8_size, nullptr, nullptr);
  return utf8;
}

std::filesystem::path Utf8ToPath(std::string_view utf8) {
  return std::filesystem::path(Utf8ToWide(utf8));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return WideToUtf8(path.native());
}

std::wstring QuotedCommandLineWord(std::wstring_view word) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped; others
    // stand for themselves.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  // Before the closing quote they are doubled.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace besedka
