// Test helper: a small phrase base in which every reply is known in advance,
// for the tests of the windows.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/cp1251.h"
#include "memory_file_system.h"

namespace besedka::test_support {

// Plain Windows-1251 text of the UTF-8 lines, each followed by CR LF, as
// another program writes a list.
inline std::string PlainLines(std::initializer_list<std::string_view> utf8_lines) {
  std::string text;
  for (std::string_view line : utf8_lines) text += Utf8ToCp1251(line) + "\r\n";
  return text;
}

// Puts the base: no key stands in the knowledge file, so statements are
// answered with "Ответ." and questions with "Вопрос?"; a silence with
// "Пауза.", a repeat with "Повтор.", a long phrase with "Длинно.", abuse
// with "Грубо."; the log is empty.
inline void PutKnownAnswersBase(MemoryFileSystem& files) {
  files.Put("Base\\Words.Dat", PlainLines({"СЛОВА"}));
  files.Put("Base\\W1.Dat", PlainLines({"Вопрос?"}));
  files.Put("Base\\W2.Dat", PlainLines({"Ответ."}));
  files.Put("Base\\Pause.Dat", PlainLines({"Пауза."}));
  files.Put("Base\\Povtor.Dat", PlainLines({"Повтор."}));
  files.Put("Base\\BigString.Dat", PlainLines({"Длинно."}));
  files.Put("Base\\X.Dat", PlainLines({"Грубо."}));
  files.Put("Base\\Log.Tovrel", "");
}

}  // namespace besedka::test_support
