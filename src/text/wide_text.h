// Windows' wide strings (UTF-16 in wchar_t) and the text codec: UTF-8 file
// names, the command line and the console, and the Windows-1251 text that
// the Windows window shows (Windows only).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace besedka {

// The UTF-16 units of a wide string, without a copy, and back.
std::u16string_view Utf16Of(std::wstring_view wide);
std::wstring WideOf(std::u16string_view text);

// UTF-16 of UTF-8 text; a byte that is not part of a well-formed sequence
// becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// Windows-1251 text as Windows shows it (nothing is lost), and the
// Windows-1251 form of wide text ('?' for what the code page lacks), as
// Cp1251ToUtf16 and Utf16ToCp1251 give them.
std::wstring Cp1251ToWide(std::string_view bytes);
std::string WideToCp1251(std::wstring_view wide);

// The path a UTF-8 file name means, "\" and "/" both separators.
std::filesystem::path Utf8ToPath(std::string_view utf8);

// A path as UTF-8, for messages and for names compared with the program's.
std::string PathToUtf8(const std::filesystem::path& path);

// One word of a command line for CreateProcessW, quoted so that the program
// started gets it back exactly from CommandLineToArgvW.
std::wstring QuotedCommandLineWord(std::wstring_view word);

}  // namespace besedka
