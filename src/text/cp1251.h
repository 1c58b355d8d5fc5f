// Conversion between Windows-1251 bytes (the program's text) and Unicode.
#pragma once

#include <string>
#include <string_view>

namespace besedka {

// The Unicode code point of a Windows-1251 byte. Every byte has one: 0x98,
// which the code page leaves undefined, maps to U+0098 so that no byte is lost.
char32_t Cp1251ToUnicode(unsigned char byte);

namespace cp1251 {
// UnicodeToCp1251 for code points outside ASCII and the Russian letters.
char FromOtherUnicode(char32_t code_point);
}  // namespace cp1251

// The Windows-1251 byte of a code point, or '?' when the code page has none.
// U+0098 gives back 0x98. Inline for ASCII and the letters А-я, which are
// nearly all the text of a Russian document.
inline char UnicodeToCp1251(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  if (code_point - 0x0410 < 0x40) return static_cast<char>(0xC0 + (code_point - 0x0410));
  return cp1251::FromOtherUnicode(code_point);
}

// Whether the code page holds the code point: U+0098, which stands for the
// undefined byte 0x98, counts, '?' itself too, anything else that would
// become '?' does not.
bool HasCp1251Form(char32_t code_point);

// What keeps UTF-8 text (a line a person typed or edited) from being saved
// in Windows-1251: the empty text when every character has a Windows-1251
// form; otherwise each character that has none, once, in order of
// appearance, as itself and its code point ("日 (U+65E5), 😀 (U+1F600)"; a
// C1 control by its code point alone, as it would act on a terminal),
// followed by "bytes that are not UTF-8" when the text holds such bytes.
std::string Cp1251Problem(std::string_view utf8);

// One Windows-1251 byte per code point, '?' where the code page has none.
std::string CodePointsToCp1251(std::u32string_view code_points);

// The Unicode code point of a Windows-1252 byte (bytes the code page leaves
// undefined map to the C1 control of the same value).
char32_t Cp1252ToUnicode(unsigned char byte);

// Windows-1251 bytes as UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1251 bytes. A character with no Windows-1251 form
// becomes '?', and so does every malformed UTF-8 sequence.
std::string Utf8ToCp1251(std::string_view utf8);

// The Windows-1251 form of one of the program's own texts, written in UTF-8
// in the source as a constant with static storage, converted once on first
// use: Cp1251Of<window_texts::kLoaded>().
template <const std::string_view& kUtf8>
const std::string& Cp1251Of() {
  static const std::string text = Utf8ToCp1251(kUtf8);
  return text;
}

}  // namespace besedka
