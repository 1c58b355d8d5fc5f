// The texts the window shows, the same in every window, in UTF-8: each view
// turns them into its toolkit's strings.
#pragma once

#include <string_view>

#include "log/conversation_log.h"

namespace besedka::window_texts {

inline constexpr std::string_view kCaption = "Разработчик: Бравтуш. v1.20";
inline constexpr std::string_view kSystemMenu = "Система";
inline constexpr std::string_view kNewDialogue = "Новый диалог";
inline constexpr std::string_view kExit = "Выход";
inline constexpr std::string_view kSay = "Сказать";

// The status bar's texts.
inline constexpr std::string_view kLoading = "Идёт загрузка подождите...";
inline constexpr std::string_view kLoaded = "Загрузка окончена";
inline constexpr std::string_view kLearnedCountLabel = besedka::kLearnedCountLabel;

// What screen readers say of a control: its name and its description.
struct AccessibleText {
  std::string_view name;
  std::string_view description;
};

inline constexpr AccessibleText kChatViewAccessible{
    "Разговор", "Ваши фразы чёрным и ответы программы красным, новые внизу"};
inline constexpr AccessibleText kInputLineAccessible{
    "Ваша фраза",
    "Фраза для программы, до 255 знаков; её говорят кнопкой «Сказать» или клавишей Insert"};
inline constexpr AccessibleText kSayButtonAccessible{
    "Сказать", "Сказать программе фразу из строки ввода; то же делает клавиша Insert"};

}  // namespace besedka::window_texts
