// The windows' own texts (window_texts.h, and what the knowledge models
// say) are UTF-8; Qt shows UTF-16. Helpers shared by the knowledge windows.
#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QWidget>

#include "window/window_texts.h"

namespace besedka {

inline QString Ui(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string Utf8Of(const QString& text) { return text.toUtf8().toStdString(); }

inline void GiveAccessibleText(QWidget* widget, const window_texts::AccessibleText& text) {
  widget->setAccessibleName(Ui(text.name));
  widget->setAccessibleDescription(Ui(text.description));
}

}  // namespace besedka
