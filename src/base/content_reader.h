// Reading a phrase base file's content, whatever form it was saved in, into
// Windows-1251 lines, as the pieces of the file arrive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_sink.h"
#include "base/plain_text.h"
#include "rich_text/rich_text.h"
#include "text/text_encodings.h"

namespace besedka {

// Where a content reader puts the lines it reads.
class ContentLineSink : public LineSink {
 public:
  // Every line given so far holds the bytes of content that has turned out,
  // at its end, to be UTF-8 without a mark: each line is now to be read as
  // UTF-8 (Utf8ToCp1251), which breaks no line in two or joins two. Called
  // at most once, by ContentReader::Finish, after the last line.
  virtual void LinesWereUtf8() = 0;
};

// Keeps every line it is given, in order, the lines of UTF-8 content in
// their Windows-1251 form.
class ContentLineCollector : public ContentLineSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  void LinesWereUtf8() override;

  std::vector<std::string> lines;
};

// The lines of a file's content, which arrives in pieces split anywhere:
//
// - Rich Text: the content starts with "{\rtf", perhaps after blanks and
//   line breaks, or with the UTF-8 mark (EF BB BF) and then that. The
//   paragraphs are the lines (ReadRichTextLines).
// - Plain text after the UTF-16 mark FF FE (little-endian, "Unicode" in
//   Notepad) or FE FF (big-endian), or after the UTF-8 mark: the text turned
//   into Windows-1251, '?' for a character that has no form there and for
//   each broken sequence (Utf16Decoder, Utf8Decoder).
// - Plain text without a mark: UTF-8 when Utf8Detector says so at the end
//   (valid UTF-8 with two multi-byte characters side by side somewhere), turned
//   into Windows-1251; Windows-1251 bytes as they are otherwise. The decision
//   needs the whole content, so the lines go to the sink as raw bytes, and
//   LinesWereUtf8 tells it at the end when they were UTF-8: a store keeps its
//   lines anyway, and a count does not change, so no copy of the content is
//   ever held.
//
// Plain text ends a line at every CR LF, lone LF and lone CR (after
// decoding); a line break at the very end starts no further line, and an
// empty content, marks aside, gives no lines. Memory stays bounded by the
// readers' own state and the longest line; the bytes are held back only
// until the form can be told from the first few.
class ContentReader : public ByteSink {
 public:
  explicit ContentReader(ContentLineSink& lines) : lines_(lines) {}

  // Takes the next piece; never refuses one.
  bool Write(std::string_view piece) override;
  // The content has ended: the last line goes to the sink.
  void Finish();
  // After Finish: the content is Rich Text whose groups never closed, a
  // file that lost its end. Its lines were read all the same.
  bool Cut() const { return form_ == Form::kRichText && !rich_->Closed(); }

 private:
  enum class Form { kUnknown, kRichText, kUtf8, kUtf16, kUnmarked };

  bool CanTell() const;
  void Decide();
  void Take(std::string_view piece);

  ContentLineSink& lines_;
  Form form_ = Form::kUnknown;
  std::string head_;  // the first bytes, until the form can be told
  std::optional<RichTextReader> rich_;
  std::optional<PlainTextReader> plain_;
  std::optional<Utf8Decoder> utf8_;
  std::optional<Utf16Decoder> utf16_;
  Utf8Detector detector_;  // unmarked plain text only
  std::string decoded_;    // a piece in Windows-1251
};

// The lines of the whole content, as ContentReader gives them.
std::vector<std::string> ReadContentLines(std::string_view content);

}  // namespace besedka
