// Reading and writing the Rich Text form of the phrase base files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// True when the content is a Rich Text document: it starts with "{\rtf",
// possibly after blanks, tabs and line breaks.
bool IsRichText(std::string_view content);

// The paragraphs of a Rich Text document, as written by any program, as
// Windows-1251 lines. Text after the last paragraph mark is a last line when
// it is not empty; a mark with nothing after it adds no line.
//
// - Line ends: \par; \line, since a reader of the document sees a new
//   line begin there; each table cell; a backslash before a raw line break;
//   a CR or LF that arrives as a character (\'0d, \u10). \page, \column,
//   \sect and the end of a table row end a line only when text is pending,
//   never making an empty line by themselves. No line holds a CR or LF.
// - Characters: \'hh in the code page of the current font (\fN, per group,
//   through the font table's \fcharsetN or \cpgN) or else of the document
//   (\ansicpgN, \ansi, \mac, \pc, \pca); raw 8-bit bytes the same way; \uN
//   with its \ucN fallback skipped. Single-byte code pages known: 437, 850,
//   866, 874, 1250-1258, 10000, 10007, 20866, 21866, 28591, 28595; a byte of
//   any other code page becomes '?', as does every character that has no
//   Windows-1251 form.
// - Destinations that hold no text of the document (font, colour and style
//   tables, information, pictures, objects, headers, footers, footnotes,
//   field instructions, list tables, numbering text, {\*...}) are skipped;
//   a field's result is text. Formatting never changes the text.
//
// Malformed input never fails and never reads outside the content: whatever
// can be read is returned. Time is linear in the size of the content and
// memory bounded by it; nesting needs no recursion.
std::vector<std::string> ReadRichTextLines(std::string_view content);

// One Rich Text document in Windows-1251 (\ansicpg1251, one font with
// \fcharset204) holding every line as a paragraph, each followed by \par
// and CR LF. "\", "{", "}", bytes from 0x80 up and control bytes are
// escaped as \'hh or \\, \{, \}, so that ReadRichTextLines gives back
// exactly the same lines, blanks at both ends included, for any bytes
// except CR and LF; other Rich Text readers see the same text.
std::string WriteRichText(const std::vector<std::string>& lines);

}  // namespace besedka
