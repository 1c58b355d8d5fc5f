// Reading and writing the Rich Text form of the phrase base files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_sink.h"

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
//   a field's result is text. Text written twice, for old readers and for
//   those that know Unicode ({\upr{...}{\*\ud{...}}}), is read once, from
//   its Unicode twin. Formatting never changes the text.
//
// Malformed input never fails and never reads outside the content: whatever
// can be read is returned. Time is linear in the size of the content and
// memory bounded by it; nesting needs no recursion.
std::vector<std::string> ReadRichTextLines(std::string_view content);

// How a reader goes through runs of text. kVector reads sixteen bytes at a
// time where the processor allows it and byte by byte elsewhere; kScalar
// always reads byte by byte. Both give exactly the same lines: kScalar is
// there so that tests and fuzzing can show it.
enum class RichTextRuns { kVector, kScalar };

std::vector<std::string> ReadRichTextLines(std::string_view content, RichTextRuns runs);

// Reads a Rich Text document that arrives in pieces, giving each line to the
// sink as soon as it is complete. Whatever the split, the sink receives
// exactly the lines ReadRichTextLines gives for the whole document, in the
// same order. Memory stays bounded by the reader's state (open groups, the
// font table, the line being read and a few bytes of a token cut by a
// piece's end), never by the size of the document; time is linear in it.
class RichTextReader {
 public:
  // Lines go to sink, which must outlive the reader.
  explicit RichTextReader(LineSink& sink, RichTextRuns runs = RichTextRuns::kVector);
  ~RichTextReader();
  RichTextReader(const RichTextReader&) = delete;
  RichTextReader& operator=(const RichTextReader&) = delete;

  // The next piece of the document, split anywhere (inside a control word,
  // its number, a \'hh escape, a \uN and its fallback, \bin data, between CR
  // and LF ...). An empty piece changes nothing.
  void Feed(std::string_view piece);

  // The document has ended: the pending last line, if any, goes to the
  // sink. Pieces fed after it are ignored; a second call does nothing.
  void Finish();

  // Whether the document's outermost group has closed, as it does at the
  // end of a whole document. False for one cut short, whose groups never
  // close: its last line may be cut in the middle of a word.
  bool Closed() const;

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
};

// Writes one Rich Text document in Windows-1251 (\ansicpg1251, one font with
// \fcharset204) holding every line as a paragraph, each followed by \par and
// CR LF, line by line into a ByteSink, holding no more than one piece of it
// at a time. "\", "{", "}", bytes from 0x80 up and control bytes are escaped
// as \'hh or \\, \{, \}, so that ReadRichTextLines gives back exactly the
// same lines, blanks at both ends included, for any bytes except CR and LF;
// other Rich Text readers see the same text.
class RichTextWriter {
 public:
  // The size of every piece given to the sink but the last, which may be
  // smaller; no piece is empty.
  static constexpr std::size_t kPieceSize = 64 * 1024;

  // Output goes to sink, which must outlive the writer.
  explicit RichTextWriter(ByteSink& sink);
  // Without Finish the document stays unfinished: what is still held is
  // dropped, never given to the sink.
  ~RichTextWriter();
  RichTextWriter(const RichTextWriter&) = delete;
  RichTextWriter& operator=(const RichTextWriter&) = delete;

  // Writes the header on the first call, then the line as one paragraph.
  // The line may be of any length, longer than a piece included, and should
  // hold no CR or LF (those would not read back as part of it).
  void Line(std::string_view line);

  // Writes the header if no line came, then the end of the document, and
  // gives the rest to the sink. False when the sink refused a piece at any
  // point; from that refusal on nothing more was given to it. The document
  // is then complete: later Line and Finish calls give the sink nothing, and
  // Finish answers the same again.
  bool Finish();

 private:
  void Start();
  void Append(std::string_view bytes);
  void EscapeText(std::string_view text);
  void GivePiece();

  ByteSink& sink_;
  // kPieceSize bytes and room for one step of the encoder past them.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace besedka
