// The table of capitals of Windows-1251.
#include "text/letter_case.h"

#include <array>

#include "text/cp1251.h"

namespace besedka {
namespace {

// The capital of every Windows-1251 letter that has one, every other byte
// left as it is.
class Capitals {
 public:
  Capitals() {
    for (int b = 0; b < 0x100; ++b) {
      const char32_t code_point = Cp1251ToUnicode(static_cast<unsigned char>(b));
      char32_t capital = code_point;
      if (code_point >= U'a' && code_point <= U'z') {
        capital = code_point - 0x20;
      } else if (code_point >= 0x0430 && code_point <= 0x044F) {  // а..я
        capital = code_point - 0x20;
      } else if (code_point >= 0x0450 && code_point <= 0x045F) {  // ѐ..џ, ё among them
        capital = code_point - 0x50;
      } else if (code_point == 0x0491) {  // ґ
        capital = 0x0490;
      }
      const char folded = UnicodeToCp1251(capital);
      table_[b] = Cp1251ToUnicode(static_cast<unsigned char>(folded)) == capital
                      ? folded
                      : static_cast<char>(b);
    }
  }

  char Of(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  std::array<char, 0x100> table_;
};

const Capitals& CapitalsTable() {
  static const Capitals capitals;
  return capitals;
}

}  // namespace

std::string FoldLetterCase(std::string_view cp1251) {
  const Capitals& capitals = CapitalsTable();
  std::string folded(cp1251);
  for (char& c : folded) c = capitals.Of(c);
  return folded;
}

}  // namespace besedka
