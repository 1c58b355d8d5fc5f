// Telling whether a file's content is still what it was, without a copy of
// it: its length and a 128-bit digest, taken piece by piece.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "text/line_sink.h"

namespace besedka {

struct ContentDigest {
  std::uint64_t length = 0;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const ContentDigest&, const ContentDigest&) = default;
};

// The digest of bytes held whole: what a DigestSink given them gives.
ContentDigest DigestOf(std::string_view bytes);

// Takes the digest of every byte written to it, in order: pieces split
// anywhere give the digest of their concatenation. XXH3's 128-bit form,
// which reads at memory speed; it is not meant to stand up to someone who
// crafts collisions, who could as well write the file itself.
class DigestSink : public ByteSink {
 public:
  DigestSink();
  ~DigestSink() override;
  DigestSink(const DigestSink&) = delete;
  DigestSink& operator=(const DigestSink&) = delete;

  bool Write(std::string_view bytes) override;
  ContentDigest Digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t length_ = 0;
};

}  // namespace besedka
