// Telling the form of a file's content from its first bytes, and reading it
// into lines as it arrives.
#include "base/content_reader.h"

#include "text/cp1251.h"

namespace besedka {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr std::string_view kRichTextStart = "{\\rtf";

// True when bytes are the start of mark but not all of it.
bool CutMark(std::string_view bytes, std::string_view mark) {
  return bytes.size() < mark.size() && mark.starts_with(bytes);
}

}  // namespace

void ContentLineCollector::LinesWereUtf8() {
  // Into the line's own room, which is large enough: the store then holds
  // no more than it held.
  for (std::string& line : lines) line.assign(Utf8ToCp1251(line));
}

bool ContentReader::Write(std::string_view piece) {
  if (form_ != Form::kUnknown) {
    Take(piece);
    return true;
  }
  head_.append(piece);
  if (CanTell()) Decide();
  return true;
}

void ContentReader::Finish() {
  if (form_ == Form::kUnknown) Decide();
  if (form_ == Form::kRichText) {
    rich_->Finish();
    return;
  }
  // What a decoder still holds of a character that the end cut off.
  decoded_.clear();
  if (utf8_) utf8_->Finish(decoded_);
  if (utf16_) utf16_->Finish(decoded_);
  plain_->Feed(decoded_);
  plain_->Finish();
  if (form_ == Form::kUnmarked && detector_.IsUtf8()) lines_.LinesWereUtf8();
}

// Enough is there once no mark can still be coming, and "{\rtf" would fit
// after the mark and the leading blanks, or a byte there already differs
// from it.
bool ContentReader::CanTell() const {
  std::string_view rest = head_;
  if (CutMark(rest, kUtf8Mark) || CutMark(rest, kUtf16LittleEndianMark) ||
      CutMark(rest, kUtf16BigEndianMark)) {
    return false;
  }
  if (rest.starts_with(kUtf16LittleEndianMark) || rest.starts_with(kUtf16BigEndianMark))
    return true;
  if (rest.starts_with(kUtf8Mark)) rest.remove_prefix(kUtf8Mark.size());
  const std::size_t start = rest.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::string_view after = rest.substr(start);
  return after.size() >= kRichTextStart.size() || !kRichTextStart.starts_with(after);
}

void ContentReader::Decide() {
  std::string_view rest = head_;
  const bool utf8_mark = rest.starts_with(kUtf8Mark);
  if (utf8_mark) rest.remove_prefix(kUtf8Mark.size());
  if (IsRichText(rest)) {
    form_ = Form::kRichText;
    rich_.emplace(lines_);
  } else {
    plain_.emplace(lines_);
    if (utf8_mark) {
      form_ = Form::kUtf8;
      utf8_.emplace();
    } else if (rest.starts_with(kUtf16LittleEndianMark) || rest.starts_with(kUtf16BigEndianMark)) {
      form_ = Form::kUtf16;
      utf16_.emplace(rest.starts_with(kUtf16LittleEndianMark)
                         ? Utf16Decoder::ByteOrder::kLittleEndian
                         : Utf16Decoder::ByteOrder::kBigEndian);
      rest.remove_prefix(kUtf16LittleEndianMark.size());
    } else {
      form_ = Form::kUnmarked;
    }
  }
  Take(rest);
  head_.clear();
  head_.shrink_to_fit();
}

void ContentReader::Take(std::string_view piece) {
  switch (form_) {
    case Form::kRichText:
      rich_->Feed(piece);
      return;
    case Form::kUtf8:
    case Form::kUtf16:
      decoded_.clear();
      if (utf8_) utf8_->Decode(piece, decoded_);
      if (utf16_) utf16_->Decode(piece, decoded_);
      plain_->Feed(decoded_);
      return;
    case Form::kUnmarked:
      if (!detector_.Failed()) detector_.Feed(piece);
      plain_->Feed(piece);
      return;
    case Form::kUnknown:
      return;
  }
}

std::vector<std::string> ReadContentLines(std::string_view content) {
  ContentLineCollector collector;
  ContentReader reader(collector);
  reader.Write(content);
  reader.Finish();
  return std::move(collector.lines);
}

}  // namespace besedka
