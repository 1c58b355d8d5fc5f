// The window's side of the text boundary: Qt shows Unicode, the engine keeps
// Windows-1251 bytes.
#pragma once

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

// The text with every line break (CR LF, a lone CR, a lone LF) turned into one
// blank: what the one-line input keeps of a pasted block of lines.
QString JoinLines(const QString& text);

}  // namespace besedka
