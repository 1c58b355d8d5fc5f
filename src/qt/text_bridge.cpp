// Conversion between QString and the engine's Windows-1251 text.
#include "qt/text_bridge.h"

#include <QList>

#include "text/cp1251.h"
#include "window/input_line.h"

namespace besedka {
namespace {

bool PairAt(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

}  // namespace

std::string ToEngine(const QString& text) { return InputToEngine(ToCodePoints(text)); }

QString FromEngine(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char byte : bytes) {
    // Windows-1251 lies wholly inside the Basic Multilingual Plane.
    text.append(QChar(static_cast<char16_t>(
        Cp1251ToUnicode(static_cast<unsigned char>(byte)))));
  }
  return text;
}

std::u32string ToCodePoints(const QString& text) {
  // toUcs4 joins each surrogate pair into one code point and turns a lone
  // surrogate into U+FFFD.
  const QList<uint> ucs4 = text.toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

QString FromCodePoints(std::u32string_view code_points) {
  return QString::fromUcs4(code_points.data(), static_cast<qsizetype>(code_points.size()));
}

std::size_t CodePointsBefore(const QString& text, qsizetype units) {
  std::size_t count = 0;
  for (qsizetype i = 0; i < units && i < text.size(); ++count) i += PairAt(text, i) ? 2 : 1;
  return count;
}

qsizetype UnitsBefore(const QString& text, std::size_t code_points) {
  qsizetype units = 0;
  for (std::size_t n = 0; n < code_points && units < text.size(); ++n) {
    units += PairAt(text, units) ? 2 : 1;
  }
  return units;
}

}  // namespace besedka
