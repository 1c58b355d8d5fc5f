// Windows' wide strings to and from the text codec's UTF-16.
#include "text/wide_text.h"

#include "text/utf16.h"

namespace besedka {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::u16string_view Utf16Of(std::wstring_view wide) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

std::wstring WideOf(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::wstring Utf8ToWide(std::string_view utf8) { return WideOf(Utf8ToUtf16(utf8)); }

std::string WideToUtf8(std::wstring_view wide) { return Utf16ToUtf8(Utf16Of(wide)); }

std::wstring Cp1251ToWide(std::string_view bytes) { return WideOf(Cp1251ToUtf16(bytes)); }

std::string WideToCp1251(std::wstring_view wide) { return Utf16ToCp1251(Utf16Of(wide)); }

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
