// Conversion between QString and the engine's Windows-1251 text.
#include "qt/text_bridge.h"

#include "text/utf16.h"

namespace besedka {

std::u16string_view Utf16Of(const QString& text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size()));
}

QString FromUtf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToEngine(const QString& text) { return Utf16ToCp1251(Utf16Of(text)); }

QString FromEngine(std::string_view bytes) { return FromUtf16(Cp1251ToUtf16(bytes)); }

}  // namespace besedka
