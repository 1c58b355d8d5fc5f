// An input to teach from, read in pieces: its bytes, and its lines as UTF-8
// text whatever encoding it was saved in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "knowledge/run_control.h"

namespace besedka::knowledge {

// The most of a line, or of a text in a chat export, that is read: the
// rest is passed over. Nothing longer than kLongestTaughtText characters is
// ever taught, and so many characters take far fewer bytes, even in emoji
// and blanks; memory stays bounded however long a line is.
inline constexpr std::size_t kLongestItemRead = 64 * 1024;

// Cuts text, cut short at a byte, back to its last whole UTF-8 character.
std::string_view WholeCharacters(std::string_view text);

// Thrown inside a run that was cancelled; the run's entry point catches it.
struct RunCancelled {};

// A file that cannot be read or understood. what() says why, without the
// file's name, with the line or message where it helps: "line 12: ...".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a stream, in pieces of 64 KiB, with the progress reported
// and the cancel flag checked at every piece. Past its first block, the
// stream is read by a thread of its own, a block ahead of the pieces given
// out, so that reading the bytes and going through them overlap.
class InputBytes {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;
  static constexpr std::size_t kBlockSize = 16 * kPieceSize;

  // total: the stream's size when known, else 0. in and control must
  // outlive the reader.
  InputBytes(std::istream& in, const RunControl& control, std::uint64_t total);
  // Stops the reading thread (after the read it is in).
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // The first bytes, up to kPieceSize, read on the first call; Next gives
  // them again.
  std::string_view Head();

  // The next piece, the head's bytes first; false at the end. Throws
  // SourceError when the stream fails, RunCancelled when cancelled.
  bool Next(std::string_view* piece);

  std::uint64_t Done() const { return done_; }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
    bool last = false;    // the stream ends with it
    bool failed = false;  // the stream failed after its bytes
  };

  // Reads the block's next bytes, making room for capacity of them first.
  static void Fill(std::istream& in, Block& block, std::size_t capacity);
  void Start();
  void ReadAhead();  // the thread
  // Moves on to the next block; false at the end.
  bool NextBlock();

  std::istream& in_;
  const RunControl& control_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  Block blocks_[2];
  std::size_t current_ = 0;  // the block pieces are given from
  std::size_t offset_ = 0;   // in it
  std::size_t head_size_ = 0;
  bool started_ = false;
  bool head_given_ = false;
  bool ended_ = false;
  // Shared with the thread: which blocks hold bytes not given out yet.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool full_[2] = {false, false};
  bool stop_ = false;
  std::thread thread_;
};

// Gives every line of the input's text, as UTF-8, with its number counting
// from 1: Rich Text (its paragraphs), UTF-8 with or without its mark, UTF-16
// with its mark, or Windows-1251 (plain text without a mark that is not
// valid UTF-8). Lines end at CR LF, LF or CR. A plain text line is cut
// after kLongestItemRead bytes.
// Throws SourceError for content that is not text: a NUL byte outside
// UTF-16, or many control characters at its start (a picture, a program, an
// archive); and for Rich Text cut short, whose groups never close.
using LineCallback = std::function<void(std::string_view utf8, std::uint32_t number)>;
void ReadTextLines(InputBytes& input, const LineCallback& line);

// Throws SourceError, saying the content is not text, when piece holds a
// NUL byte.
void RefuseNulBytes(std::string_view piece);

// The content's start after a UTF-8 mark and white space: where a JSON
// document shows itself.
std::string_view AfterMarkAndBlanks(std::string_view head);

}  // namespace besedka::knowledge
