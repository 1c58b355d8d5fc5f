// Finding the program's file names on Windows, whose file systems ignore
// letter case themselves: a name is only joined to the working folder.
#include "base/file_names.h"

#include <windows.h>

#include <climits>
#include <string>

#include "text/letter_case.h"
#include "text/wide_text.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// UTF-16 of a well-formed UTF-8 name; false for any other bytes.
bool WellFormedUtf8ToWide(std::string_view name, std::wstring* wide) {
  if (name.size() > INT_MAX / 2) return false;
  const int size = static_cast<int>(name.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (wide_size <= 0) return false;
  wide->assign(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide->data(),
                      wide_size);
  return true;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::wstring wide_a, wide_b;
  if (WellFormedUtf8ToWide(a, &wide_a) && WellFormedUtf8ToWide(b, &wide_b)) {
    // The comparison the file systems make of names.
    return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
  }
  // Bytes that are not UTF-8 fold as ASCII only, so that two different
  // malformed names never match.
  return SameIgnoringAsciiCase(a, b);
}

fs::path ExactFileName(const fs::path& working_dir, std::string_view name) {
  return working_dir / Utf8ToPath(name);
}

fs::path ResolveFileName(const fs::path& working_dir, std::string_view name) {
  return working_dir / Utf8ToPath(name);
}

}  // namespace besedka
