// The content digest: the same for the same bytes however they are split,
// different for different bytes of the same length.
#include "base/content_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace besedka {
namespace {

ContentDigest DigestOf(std::string_view content, std::size_t piece) {
  DigestSink sink;
  for (std::size_t at = 0; at < content.size(); at += piece) {
    EXPECT_TRUE(sink.Write(content.substr(at, piece)));
  }
  return sink.Digest();
}

TEST(ContentDigestTest, PiecesDoNotMatterButEveryByteDoes) {
  std::string content(5000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  const ContentDigest whole = DigestOf(content, content.size());
  EXPECT_EQ(whole.length, content.size());
  for (const std::size_t piece : {1u, 3u, 64u, 240u, 4999u}) {
    EXPECT_EQ(DigestOf(content, piece), whole) << piece;
  }
  for (const std::size_t at : {0u, 1u, 2500u, 4999u}) {
    std::string changed = content;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(DigestOf(changed, 64), whole) << at;
  }
  EXPECT_NE(DigestOf(content.substr(1), 64), whole);
  EXPECT_EQ(DigestSink().Digest(), DigestOf("", 1));
  EXPECT_NE(DigestOf(std::string(1, '\0'), 1), DigestOf("", 1));
}

// Whichever form the processor runs (AVX2 or not), the digest is XXH3's
// 128-bit one, so a digest taken on one processor holds on any other. The
// expected values come from the reference implementation; the sizes reach
// each of its code paths, the long input's blocks and stripes included.
TEST(ContentDigestTest, IsXxh3Of128Bits) {
  const struct {
    std::size_t size;
    std::uint64_t low;
    std::uint64_t high;
  } kVectors[] = {
      {0, 0x6001c324468d497fu, 0x99aa06d3014798d8u},
      {3, 0x974a8c6fa70c32a8u, 0xa7141a4d6424893fu},
      {8, 0xdc9167d367fdff67u, 0xac0747a93bb5c577u},
      {16, 0x39fb6a2f7fabb3c4u, 0xab8483a82895729au},
      {100, 0x92059b1e03f2d5feu, 0xbb2b34ab0b34ba98u},
      {240, 0x663203761712c4b0u, 0x5d5e87e71adac1c2u},
      {241, 0x6e9e6dd7460d02b1u, 0x9e6e3360a36bf472u},
      {1024, 0xbd7c43cd9a89cb69u, 0x4fc91d9d8c936539u},
      {100000, 0x90ae67124af85a96u, 0x4cd47d2c6710cbd6u},
  };
  for (const auto& vector : kVectors) {
    std::string content(vector.size, '\0');
    for (std::size_t i = 0; i < vector.size; ++i) {
      content[i] = static_cast<char>(i * 131 + vector.size);
    }
    const ContentDigest digest = DigestOf(content, 4096);
    EXPECT_EQ(digest.length, vector.size);
    EXPECT_EQ(digest.low, vector.low) << vector.size;
    EXPECT_EQ(digest.high, vector.high) << vector.size;
  }
}

}  // namespace
}  // namespace besedka
