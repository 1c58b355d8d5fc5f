// The Qt window's side of the text boundary: Qt shows UTF-16 text, the
// engine and the window model keep Windows-1251 bytes. The conversions are
// the text codec's; this only hands QString's units to it.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace besedka {

// The UTF-16 units of a QString, without a copy.
std::u16string_view Utf16Of(const QString& text);
QString FromUtf16(std::u16string_view text);

// The Windows-1251 form of a text from a widget (Utf16ToCp1251).
std::string ToEngine(const QString& text);

// A Windows-1251 text from the engine as Qt shows it. Every byte has a
// character, so nothing is lost.
QString FromEngine(std::string_view bytes);

}  // namespace besedka
