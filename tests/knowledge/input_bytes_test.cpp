// Tests of reading an input to teach from in pieces, a block ahead on a
// thread of its own: every byte once and in order whatever the size, the
// progress, a stream that fails, and a cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "knowledge/input_text.h"

namespace besedka::knowledge {
namespace {

std::string Bytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A stream whose reads fail once `good` bytes have been given.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize count) override {
    std::streamsize given = 0;
    for (; given < count; ++given) {
      if (position_ == good_) throw std::ios_base::failure("disk error");
      if (position_ == bytes_.size()) break;
      out[given] = bytes_[position_++];
    }
    return given;
  }
  int_type underflow() override { return traits_type::eof(); }

 private:
  std::string bytes_;
  std::size_t good_;
  std::size_t position_ = 0;
};

TEST(InputBytesTest, PiecesGiveEveryByteOnceInOrderWhateverTheSize) {
  constexpr std::size_t kPiece = InputBytes::kPieceSize;
  constexpr std::size_t kBlock = InputBytes::kBlockSize;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                                 kBlock - 1, kBlock, kBlock + 1, 2 * kBlock, 3 * kBlock + 5}) {
    const std::string bytes = Bytes(size);
    // The size given, not known, or given short (a file that grew).
    for (const std::uint64_t total : {std::uint64_t{size}, std::uint64_t{0}, std::uint64_t{size / 3}}) {
      std::istringstream in(bytes);
      std::uint64_t reported = 0;
      RunControl control;
      control.on_progress = [&](const Progress& progress) { reported = progress.done; };
      InputBytes input(in, control, total);
      EXPECT_EQ(input.Head(), std::string_view(bytes).substr(0, kPiece)) << size << " " << total;
      std::string read;
      std::string_view piece;
      while (input.Next(&piece)) {
        EXPECT_FALSE(piece.empty()) << size << " " << total;
        EXPECT_LE(piece.size(), kPiece) << size << " " << total;
        read += piece;
      }
      EXPECT_FALSE(input.Next(&piece)) << size << " " << total;
      EXPECT_TRUE(read == bytes) << size << " " << total << ": " << read.size() << " bytes read";
      EXPECT_EQ(reported, size) << size << " " << total;
    }
  }
}

TEST(InputBytesTest, AFailingStreamIsAnErrorAndACancelStopsTheReading) {
  for (const std::size_t good : {std::size_t{10}, InputBytes::kBlockSize + 10}) {
    FailingBuffer buffer(Bytes(4 * InputBytes::kBlockSize), good);
    std::istream in(&buffer);
    RunControl control;
    InputBytes input(in, control, 0);
    std::string_view piece;
    EXPECT_THROW(
        {
          while (input.Next(&piece)) {
          }
        },
        SourceError)
        << good;
  }

  const std::string bytes = Bytes(5 * InputBytes::kBlockSize);
  std::istringstream in(bytes);
  std::atomic<bool> cancel{false};
  RunControl control;
  control.cancel = &cancel;
  InputBytes input(in, control, bytes.size());
  std::string_view piece;
  ASSERT_TRUE(input.Next(&piece));
  ASSERT_TRUE(input.Next(&piece));
  cancel = true;
  EXPECT_THROW(input.Next(&piece), RunCancelled);
  // The reading thread stops with the object, a block or two in.
}

}  // namespace
}  // namespace besedka::knowledge
