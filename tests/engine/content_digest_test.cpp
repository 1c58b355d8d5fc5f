// The content digest: the same for the same bytes however they are split,
// different for different bytes of the same length.
#include "engine/content_digest.h"

#include <gtest/gtest.h>

#include <string>

#define XXH_INLINE_ALL
#include <xxhash.h>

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

// Whichever form the processor runs, the digest is XXH3's 128-bit one, so a
// digest taken on one processor holds on any other.
TEST(ContentDigestTest, IsXxh3Of128Bits) {
  for (const std::size_t size : {0u, 1u, 17u, 240u, 241u, 1024u, 100000u}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 131 + size);
    const XXH128_hash_t expected = XXH3_128bits(content.data(), content.size());
    const ContentDigest digest = DigestOf(content, 4096);
    EXPECT_EQ(digest.low, expected.low64) << size;
    EXPECT_EQ(digest.high, expected.high64) << size;
  }
}

}  // namespace
}  // namespace besedka
