// Reading an input in pieces, and its lines as UTF-8 whatever its encoding.
#include "knowledge/input_text.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <optional>
#include <vector>

#include "base/plain_text.h"
#include "rich_text/rich_text.h"
#include "text/cp1251.h"
#include "text/line_sink.h"
#include "text/text_encodings.h"

namespace besedka::knowledge {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Numbers the lines and hands them on as UTF-8.
class NumberedLines : public LineSink {
 public:
  enum class Encoding { kUtf8, kCp1251, kUndecided };

  explicit NumberedLines(const LineCallback& callback, Encoding encoding)
      : callback_(callback), encoding_(encoding) {}

  void Line(std::string_view text) override {
    // Until the encoding is known, lines that read the same in both pass
    // at once; from the first that does not, they wait, in order.
    if (encoding_ == Encoding::kUndecided && (!pending_.empty() || !IsAscii(text))) {
      pending_.emplace_back(text);
      return;
    }
    Give(text);
  }

  bool Decided() const { return encoding_ != Encoding::kUndecided; }

  void Decide(Encoding encoding) {
    encoding_ = encoding;
    for (const std::string& line : pending_) Give(line);
    pending_.clear();
    pending_.shrink_to_fit();
  }

 private:
  void Give(std::string_view text) {
    ++number_;
    if (encoding_ == Encoding::kCp1251) {
      callback_(Cp1251ToUtf8(text), number_);
    } else {
      callback_(text, number_);
    }
  }

  const LineCallback& callback_;
  Encoding encoding_;
  std::vector<std::string> pending_;
  std::uint32_t number_ = 0;
};

// Hands on plain text with each line cut after kLongestItemRead bytes, so
// that the line reader never holds more.
class LineCutter {
 public:
  template <typename Feed>
  void Cut(std::string_view piece, Feed&& feed) {
    // A piece no longer than a line may be holds no whole line too long:
    // only its first and last lines need a look, from either end.
    if (piece.size() <= kLongestItemRead) {
      const auto line_end = [](char c) { return c == '\n' || c == '\r'; };
      const auto first = std::find_if(piece.begin(), piece.end(), line_end);
      const auto head = static_cast<std::size_t>(first - piece.begin());
      if (in_line_ + head <= kLongestItemRead) {
        if (first == piece.end()) {
          in_line_ += head;
        } else {
          const auto last = std::find_if(piece.rbegin(), piece.rend(), line_end);
          in_line_ = static_cast<std::size_t>(last - piece.rbegin());
        }
        feed(piece);
        return;
      }
    }
    std::size_t kept_from = 0;  // the start of what is not handed on yet
    std::size_t i = 0;
    while (i < piece.size()) {
      std::size_t end = i;
      while (end < piece.size() && piece[end] != '\n' && piece[end] != '\r') ++end;
      const std::size_t length = end - i;
      if (in_line_ + length > kLongestItemRead) {
        feed(piece.substr(kept_from, i + (kLongestItemRead - in_line_) - kept_from));
        kept_from = end;
      }
      if (end == piece.size()) {
        in_line_ = std::min(in_line_ + length, kLongestItemRead);
        break;
      }
      in_line_ = 0;
      i = end + 1;
    }
    if (kept_from < piece.size()) feed(piece.substr(kept_from));
  }

 private:
  std::size_t in_line_ = 0;  // bytes of the line being read so far, up to the most kept
};

}  // namespace

std::string_view WholeCharacters(std::string_view text) {
  // The lead byte of the last character, at most three bytes back.
  std::size_t lead = text.size();
  for (std::size_t back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    if ((static_cast<unsigned char>(text[lead]) & 0xC0) != 0x80) break;
  }
  if (lead == text.size()) return text;
  const auto byte = static_cast<unsigned char>(text[lead]);
  const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return text.size() - lead < length ? text.substr(0, lead) : text;
}

void RefuseNulBytes(std::string_view piece) {
  if (std::memchr(piece.data(), '\0', piece.size()) != nullptr) {
    throw SourceError("it holds NUL bytes, so it is not text (a picture, an archive or a program?)");
  }
}

InputBytes::InputBytes(std::istream& in, const RunControl& control, std::uint64_t total)
    : in_(in), control_(control), total_(total) {}

InputBytes::~InputBytes() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void InputBytes::Fill(std::istream& in, Block& block, std::size_t capacity) {
  if (block.capacity != capacity) {
    block.bytes = std::make_unique<char[]>(capacity);
    block.capacity = capacity;
  }
  in.read(block.bytes.get(), static_cast<std::streamsize>(capacity));
  block.size = static_cast<std::size_t>(in.gcount());
  block.failed = in.bad();
  block.last = block.failed || block.size < capacity;
}

// The first block is read on the caller's thread: a small file needs no
// other, and no more room than its size and a byte to see its end (but a
// whole head, should the size given be short).
void InputBytes::Start() {
  started_ = true;
  if (control_.Cancelled()) throw RunCancelled{};
  const std::uint64_t room = total_ == 0 ? kBlockSize : std::max<std::uint64_t>(total_, kPieceSize) + 1;
  Fill(in_, blocks_[0], static_cast<std::size_t>(std::min<std::uint64_t>(room, kBlockSize)));
  full_[0] = true;
  if (!blocks_[0].last) thread_ = std::thread(&InputBytes::ReadAhead, this);
}

void InputBytes::ReadAhead() {
  for (std::size_t next = 1;; next ^= 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !full_[next] || stop_; });
    if (stop_) return;
    lock.unlock();
    Fill(in_, blocks_[next], kBlockSize);
    lock.lock();
    full_[next] = true;
    changed_.notify_all();
    if (blocks_[next].last) return;
  }
}

bool InputBytes::NextBlock() {
  if (blocks_[current_].last) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  full_[current_] = false;
  current_ ^= 1;
  changed_.notify_all();
  changed_.wait(lock, [&] { return full_[current_]; });
  offset_ = 0;
  return true;
}

std::string_view InputBytes::Head() {
  if (!started_) Start();
  const Block& first = blocks_[0];
  head_size_ = std::min(first.size, kPieceSize);
  return std::string_view(first.bytes.get(), head_size_);
}

bool InputBytes::Next(std::string_view* piece) {
  if (ended_) return false;
  if (!started_) Start();
  if (!head_given_) {
    head_given_ = true;
  } else if (control_.Cancelled()) {
    throw RunCancelled{};
  }
  // A piece is at most kPieceSize bytes of the current block.
  while (offset_ == blocks_[current_].size) {
    if (blocks_[current_].failed) throw SourceError("it cannot be read");
    if (!NextBlock()) {
      ended_ = true;
      control_.Report({Progress::Stage::kReading, done_, total_});
      return false;
    }
  }
  const Block& block = blocks_[current_];
  const std::size_t size = std::min(kPieceSize, block.size - offset_);
  *piece = std::string_view(block.bytes.get() + offset_, size);
  offset_ += size;
  done_ += size;
  control_.Report({Progress::Stage::kReading, done_, total_});
  return true;
}

std::string_view AfterMarkAndBlanks(std::string_view head) {
  if (head.substr(0, kUtf8Mark.size()) == kUtf8Mark) head.remove_prefix(kUtf8Mark.size());
  const std::size_t start = head.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view() : head.substr(start);
}

void ReadTextLines(InputBytes& input, const LineCallback& callback) {
  enum class Form { kRichText, kUtf8, kUtf16, kUnmarked };
  const std::string_view head = input.Head();
  std::size_t skip = 0;
  Form form = Form::kUnmarked;
  auto order = Utf16Decoder::ByteOrder::kLittleEndian;
  if (head.substr(0, 3) == kUtf8Mark) {
    skip = 3;
    form = IsRichText(head.substr(3)) ? Form::kRichText : Form::kUtf8;
  } else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    skip = 2;
    form = Form::kUtf16;
    if (head[0] == '\xFE') order = Utf16Decoder::ByteOrder::kBigEndian;
  } else if (IsRichText(head)) {
    form = Form::kRichText;
  }

  NumberedLines lines(callback, form == Form::kUnmarked ? NumberedLines::Encoding::kUndecided
                                : form == Form::kRichText ? NumberedLines::Encoding::kCp1251
                                                          : NumberedLines::Encoding::kUtf8);
  PlainTextReader plain(lines);
  std::optional<RichTextReader> rich;
  if (form == Form::kRichText) rich.emplace(lines);
  Utf16Decoder utf16(order);
  Utf8Detector detector;
  std::string decoded;
  LineCutter cutter;
  const auto feed_plain = [&](std::string_view text) { plain.Feed(text); };

  std::string_view piece;
  while (input.Next(&piece)) {
    piece.remove_prefix(skip);
    skip = 0;
    switch (form) {
      case Form::kRichText:
        RefuseNulBytes(piece);
        rich->Feed(piece);
        break;
      case Form::kUtf16:
        decoded.clear();
        utf16.DecodeToUtf8(piece, decoded);
        RefuseNulBytes(decoded);
        cutter.Cut(decoded, feed_plain);
        break;
      case Form::kUtf8:
        RefuseNulBytes(piece);
        cutter.Cut(piece, feed_plain);
        break;
      case Form::kUnmarked:
        RefuseNulBytes(piece);
        if (!lines.Decided()) detector.Feed(piece);
        cutter.Cut(piece, feed_plain);
        if (!lines.Decided()) {
          if (detector.Failed()) lines.Decide(NumberedLines::Encoding::kCp1251);
          else if (detector.IsUtf8()) lines.Decide(NumberedLines::Encoding::kUtf8);
        }
        break;
    }
  }
  if (form == Form::kRichText) {
    // Before the last line, which a cut may have cut in the middle of a word.
    if (!rich->Closed()) {
      throw SourceError("the Rich Text ends before it is complete (is the file cut short?)");
    }
    rich->Finish();
    return;
  }
  if (form == Form::kUtf16) {
    decoded.clear();
    utf16.FinishUtf8(decoded);
    cutter.Cut(decoded, feed_plain);
  }
  plain.Finish();
  // Valid UTF-8 to its end is read as UTF-8 even without two characters of
  // several bytes side by side, which the phrase base's own reader asks
  // for: an English chat export has no Cyrillic, only the no-break spaces
  // before its AM and PM, while Russian text in Windows-1251 is never valid
  // UTF-8 for long.
  if (!lines.Decided()) {
    lines.Decide(detector.Failed() ? NumberedLines::Encoding::kCp1251
                                   : NumberedLines::Encoding::kUtf8);
  }
}

}  // namespace besedka::knowledge
