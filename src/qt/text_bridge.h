// The Qt window's side of the text boundary: Qt shows Unicode, the engine
// and the window model keep Windows-1251 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>

namespace besedka {

// The Windows-1251 form of a text from a widget. A character the code page
// has no byte for becomes "?"; a character outside the Basic Multilingual
// Plane (a surrogate pair in the QString) is one character and so one "?".
// A lone surrogate half is "?" too.
std::string ToEngine(const QString& text);

// A Windows-1251 text from the engine as Qt shows it. Every byte has a
// character, so nothing is lost.
QString FromEngine(std::string_view bytes);

// The code points of a QString: a surrogate pair is one, a lone surrogate
// half is U+FFFD.
std::u32string ToCodePoints(const QString& text);
QString FromCodePoints(std::u32string_view code_points);

// How many code points the first units UTF-16 units of text hold, and how
// many UTF-16 units the first code_points code points take.
std::size_t CodePointsBefore(const QString& text, qsizetype units);
qsizetype UnitsBefore(const QString& text, std::size_t code_points);

}  // namespace besedka
