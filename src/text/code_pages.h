// Single-byte code pages that Rich Text written by other programs may use,
// and the Rich Text font charsets that name them.
#pragma once

namespace besedka {

// The Windows-1251 bytes of the bytes 0x80..0xFF of a code page, 128 of
// them, '?' where a character has no Windows-1251 form; nullptr for a code
// page not known here, multi-byte ones (932, 936, 949, 950, 65001) included.
// Bytes below 0x80 are ASCII in every code page known here.
const char* HighBytesToCp1251(int code_page);

// The code page of a font charset (the N of \fcharsetN), or 0 when the
// charset names none of its own (DEFAULT, SYMBOL, unknown values): text in
// such a font takes the document's code page.
int CharsetCodePage(int charset);

}  // namespace besedka
