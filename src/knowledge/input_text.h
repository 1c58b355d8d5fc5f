// An input to teach from, read in pieces: its bytes, and its lines as UTF-8
// text whatever encoding it was saved in.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "knowledge/run_control.h"

namespace besedka::knowledge {

// Thrown inside a run that was cancelled; the run's entry point catches it.
struct RunCancelled {};

// A file that cannot be read or understood. what() says why, without the
// file's name, with the line or message where it helps: "line 12: ...".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a stream, in pieces of 64 KiB, with the progress reported
// and the cancel flag checked at every piece.
class InputBytes {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;

  // total: the stream's size when known, else 0. in and control must
  // outlive the reader.
  InputBytes(std::istream& in, const RunControl& control, std::uint64_t total);

  // The first bytes, up to kPieceSize, read on the first call; Next gives
  // them again.
  std::string_view Head();

  // The next piece, the head's bytes first; false at the end. Throws
  // SourceError when the stream fails, RunCancelled when cancelled.
  bool Next(std::string_view* piece);

  std::uint64_t Done() const { return done_; }

 private:
  bool ReadPiece();

  std::istream& in_;
  const RunControl& control_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::string buffer_;
  bool head_read_ = false;
  bool head_given_ = false;
  bool ended_ = false;
};

// Gives every line of the input's text, as UTF-8, with its number counting
// from 1: Rich Text (its paragraphs), UTF-8 with or without its mark, UTF-16
// with its mark, or Windows-1251 (plain text without a mark that is not
// valid UTF-8). Lines end at CR LF, LF or CR.
// Throws SourceError for content that is not text: a NUL byte outside
// UTF-16, or many control characters at its start (a picture, a program, an
// archive).
using LineCallback = std::function<void(std::string_view utf8, std::uint32_t number)>;
void ReadTextLines(InputBytes& input, const LineCallback& line);

// Throws SourceError, saying the content is not text, when piece holds a
// NUL byte.
void RefuseNulBytes(std::string_view piece);

// The content's start after a UTF-8 mark and white space: where a JSON
// document shows itself.
std::string_view AfterMarkAndBlanks(std::string_view head);

}  // namespace besedka::knowledge
