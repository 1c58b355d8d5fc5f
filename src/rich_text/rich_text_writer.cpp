// Writing lines as one Rich Text document in the shape the Windows rich-edit
// control writes, which every Rich Text reader opens.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rich_text/rich_text.h"

namespace besedka {
namespace {

// The document declares Windows-1251 twice over, \ansicpg1251 for the
// document and \fcharset204 for its one font, so readers that go by either
// take the \'hh bytes as Cyrillic.
constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
    "{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs16\r\n";
// Each paragraph mark is followed by CR LF, which readers ignore; it ends
// the control word, so a blank at the start of the next line is text and
// never taken for the word's delimiter.
constexpr std::string_view kParagraphEnd = "\\par\r\n";
constexpr std::string_view kFooter = "}\r\n";

// How each byte is written: itself, or escaped. Text bytes from 0x80 up go
// as \'hh so the file is 7-bit and independent of any reader's own code
// page; control bytes go the same way so that no reader drops or acts on
// them.
struct alignas(8) Escape {
  char text[4];
  std::uint8_t length;
};

constexpr std::array<Escape, 256> MakeEscapes() {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<Escape, 256> escapes{};
  for (int b = 0; b < 256; ++b) {
    Escape& e = escapes[b];
    if (b < 0x20 || b >= 0x7F) {
      e = Escape{{'\\', '\'', kDigits[b >> 4], kDigits[b & 15]}, 4};
    } else if (b == '\\' || b == '{' || b == '}') {
      e = Escape{{'\\', static_cast<char>(b), 0, 0}, 2};
    } else {
      e = Escape{{static_cast<char>(b), 0, 0, 0}, 1};
    }
  }
  return escapes;
}
constexpr std::array<Escape, 256> kEscapes = MakeEscapes();

// Writes the escaped form of [in, end) at out and returns its end. Writes
// nothing past out + 4 * (end - in), the longest the escaped form can be.
char* EscapeInto(const char* in, const char* end, char* out) {
  for (; in != end; ++in) {
    const Escape& e = kEscapes[static_cast<unsigned char>(*in)];
    std::memcpy(out, e.text, 4);
    out += e.length;
  }
  return out;
}

// How far one step of the writer may run past a full piece: enough that a
// step near the end of a piece still takes a good run of a line.
constexpr std::size_t kStepRoom = 4096;

}  // namespace

RichTextWriter::RichTextWriter(ByteSink& sink)
    : sink_(sink), buffer_(new char[kPieceSize + kStepRoom]) {}

RichTextWriter::~RichTextWriter() = default;

void RichTextWriter::Line(std::string_view line) {
  if (failed_ || finished_) return;
  if (!started_) Start();
  EscapeText(line);
  Append(kParagraphEnd);
}

bool RichTextWriter::Finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (!failed_) {
    if (!started_) Start();
    Append(kFooter);
  }
  if (!failed_ && used_ > 0) {
    failed_ = !sink_.Write(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }
  return !failed_;
}

void RichTextWriter::Start() {
  started_ = true;
  Append(kHeader);
}

// Every step starts with less than a full piece held, so it has at least
// kStepRoom bytes of room; a full piece is given away at once, leaving
// less than kStepRoom.
void RichTextWriter::Append(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    const std::size_t n = std::min(bytes.size(), kPieceSize + kStepRoom - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ >= kPieceSize) GivePiece();
  }
}

void RichTextWriter::EscapeText(std::string_view text) {
  while (!text.empty() && !failed_) {
    const std::size_t n = std::min(text.size(), (kPieceSize + kStepRoom - used_) / 4);
    char* const start = buffer_.get() + used_;
    used_ += static_cast<std::size_t>(EscapeInto(text.data(), text.data() + n, start) - start);
    text.remove_prefix(n);
    if (used_ >= kPieceSize) GivePiece();
  }
}

void RichTextWriter::GivePiece() {
  if (!sink_.Write(std::string_view(buffer_.get(), kPieceSize))) {
    failed_ = true;
    return;
  }
  used_ -= kPieceSize;
  std::memmove(buffer_.get(), buffer_.get() + kPieceSize, used_);
}

}  // namespace besedka
