// The Windows window's side of the text boundary: Windows shows UTF-16, the
// engine and the window model keep Windows-1251 bytes, and the input line's
// rules count code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// A Windows-1251 text from the engine as Windows shows it. Every byte has a
// character, so nothing is lost.
std::wstring EngineToWide(std::string_view bytes);

// The code points of UTF-16 text: a surrogate pair is one, a lone surrogate
// half is U+FFFD.
std::u32string WideToCodePoints(std::wstring_view text);
std::wstring CodePointsToWide(std::u32string_view code_points);

// How many code points the first units UTF-16 units of text hold (a pair cut
// in two counts whole), and how many UTF-16 units the first code_points code
// points take.
std::size_t CodePointsBefore(std::wstring_view text, std::size_t units);
std::size_t UnitsBefore(std::wstring_view text, std::size_t code_points);

}  // namespace besedka
