// The questions and messages of the knowledge windows, each in a box of its
// own over parent: modal to that window only, so that the conversation goes
// on behind it. Each returns once answered. Texts are UTF-8, the buttons'
// captions those of window_texts.h; every box has an object name that says
// what it asks ("YesNoBox", "ChoiceBox", "TextBox", "SaveOnCloseBox",
// "MessageBox").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/correction_view.h"
#include "window/window_texts.h"

class QWidget;

namespace besedka {

// "Да" and "Нет" (also Escape); true for yes.
bool AskYesNoBox(QWidget* parent, std::string_view title, std::string_view question);

// The choices in a list named list_text, the first chosen at first; accept
// (the caption of the button that takes the choice) and "Отмена". Nothing
// for "Отмена" or Escape.
std::optional<std::size_t> AskChoiceBox(QWidget* parent, std::string_view title,
                                        std::string_view question,
                                        const std::vector<std::string>& choices,
                                        const window_texts::AccessibleText& list_text,
                                        std::string_view accept);

// A line named field_text that starts with text, all of it selected; "ОК"
// and "Отмена". Nothing for "Отмена" or Escape.
std::optional<std::string> AskTextBox(QWidget* parent, std::string_view title,
                                      std::string_view question, std::string_view text,
                                      const window_texts::AccessibleText& field_text);

// "Сохранить", "Не сохранять", "Отмена" (also Escape: kStay).
CloseChoice AskSaveOnCloseBox(QWidget* parent, std::string_view title, std::string_view question);

// The text and "ОК".
void ShowMessageBox(QWidget* parent, std::string_view title, std::string_view text);

}  // namespace besedka
