// Conversion between QString and the engine's Windows-1251 text.
#include "ui/text_bridge.h"

#include <QList>

#include "base/cp1251.h"

namespace besedka {

std::string ToEngine(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // toUcs4 joins each surrogate pair into one code point and turns a lone
  // surrogate into U+FFFD; both have no byte and become one '?'.
  for (const uint code_point : text.toUcs4()) {
    bytes.push_back(UnicodeToCp1251(static_cast<char32_t>(code_point)));
  }
  return bytes;
}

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

QString JoinLines(const QString& text) {
  QString joined;
  joined.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      joined.append(u' ');
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      joined.append(u' ');
    } else {
      joined.append(c);
    }
  }
  return joined;
}

}  // namespace besedka
