// UTF-16, the text of the windows' toolkits (QString, Windows' wide
// strings): its code points, its Windows-1251 form and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// The code points of UTF-16 text: a surrogate pair is one, a surrogate half
// without its other half is U+FFFD.
std::u32string Utf16ToCodePoints(std::u16string_view text);

// UTF-16 of code points; one that no UTF-16 can carry (a surrogate, or past
// U+10FFFF) becomes U+FFFD.
std::u16string CodePointsToUtf16(std::u32string_view code_points);

// How many code points the first `units` UTF-16 units of text hold (a pair
// cut in two counts whole), and how many UTF-16 units the first
// `code_points` code points take.
std::size_t CodePointsBefore(std::u16string_view text, std::size_t units);
std::size_t UnitsBefore(std::u16string_view text, std::size_t code_points);

// Windows-1251 text as UTF-16. Every byte has a character in the Basic
// Multilingual Plane, so nothing is lost and the length stays.
std::u16string Cp1251ToUtf16(std::string_view bytes);

// The Windows-1251 form of UTF-16 text: one byte per code point, '?' for a
// code point the code page lacks; a surrogate pair is one code point and so
// one '?', and a surrogate half without its other half is '?' too.
std::string Utf16ToCp1251(std::u16string_view text);

// UTF-16 of UTF-8 text; each byte that is not part of a well-formed
// sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-8 of UTF-16 text; a surrogate half without its other half becomes
// U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace besedka
