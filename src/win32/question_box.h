// The questions of the knowledge windows, each a small modal box of its own
// with the captions of window_texts.h: a text and its buttons, with a line
// to type into or a list to choose from when the question needs one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/window_texts.h"

namespace besedka {

// What a box asks; every text UTF-8.
struct Question {
  enum class Field { kNone, kLine, kList };
  std::string title;
  std::string text;
  Field field = Field::kNone;
  std::string line;                  // kLine: its text at first, selected
  std::vector<std::string> choices;  // kList: the first chosen at first
  window_texts::AccessibleText field_accessible{};
  // The buttons left to right, the first the default (Enter).
  std::vector<std::string> buttons;
};

// How it was answered: the button pressed, none for Escape or the close
// box; the line as typed, the choice made.
struct Answer {
  std::optional<std::size_t> button;
  std::string line;
  std::optional<std::size_t> choice;
};

// Asks a question in a box over owner, which is disabled meanwhile; the
// thread's events go on. Returns once it is answered.
Answer AskInBox(HWND owner, const Question& question);

// How the windows ask: AskInBox, or a test's.
using QuestionAsker = std::function<Answer(HWND owner, const Question& question)>;

// The class name of the question boxes, for FindWindowW.
inline constexpr const wchar_t* kQuestionBoxClass = L"BesedkaQuestionBox";

// The ids of the box's controls: its buttons from kFirstAnswerId on.
inline constexpr WORD kQuestionTextId = 301;
inline constexpr WORD kQuestionFieldId = 302;
inline constexpr WORD kFirstAnswerId = 310;

// The questions the views ask, built on asker.
bool AskYesNoIn(const QuestionAsker& asker, HWND owner, std::string_view title,
                std::string_view question);
void TellIn(const QuestionAsker& asker, HWND owner, std::string_view title,
            std::string_view message);

}  // namespace besedka
