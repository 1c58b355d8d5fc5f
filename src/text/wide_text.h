// UTF-8 text to and from the UTF-16 of Windows' wide-character calls
// (Windows only): file names, the command line and the console.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace besedka {

// UTF-16 of UTF-8 text; a byte that is not part of a well-formed sequence
// becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// The path a UTF-8 file name means, "\" and "/" both separators.
std::filesystem::path Utf8ToPath(std::string_view utf8);

// A path as UTF-8, for messages and for names compared with the program's.
std::string PathToUtf8(const std::filesystem::path& path);

// One word of a command line for CreateProcessW, quoted so that the program
// started gets it back exactly from CommandLineToArgvW.
std::wstring QuotedCommandLineWord(std::wstring_view word);

}  // namespace besedka
