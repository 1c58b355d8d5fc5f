// The content digest on XXH3, compiled in from its header.
#include "base/content_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef BESEDKA_DIGEST_AVX2
// content_digest_avx2.cpp: the same update, compiled for AVX2. Both give the
// same digest from the same state.
extern "C" void BesedkaDigestUpdateAvx2(XXH3_state_t* state, const void* data, size_t size);
#endif

namespace besedka {
#ifdef BESEDKA_DIGEST_AVX2
namespace {
const bool kHasAvx2 = [] {
  __builtin_cpu_init();  // this runs among the static initializers
  return __builtin_cpu_supports("avx2") != 0;
}();
}  // namespace
#endif

struct DigestSink::State {
  XXH3_state_t xxh;
};

DigestSink::DigestSink() : state_(std::make_unique<State>()) {
  XXH3_128bits_reset(&state_->xxh);
}

DigestSink::~DigestSink() = default;

bool DigestSink::Write(std::string_view bytes) {
#ifdef BESEDKA_DIGEST_AVX2
  if (kHasAvx2) {
    BesedkaDigestUpdateAvx2(&state_->xxh, bytes.data(), bytes.size());
    length_ += bytes.size();
    return true;
  }
#endif
  XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
  length_ += bytes.size();
  return true;
}

ContentDigest DigestOf(std::string_view bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  return ContentDigest{bytes.size(), hash.low64, hash.high64};
}

ContentDigest DigestSink::Digest() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(&state_->xxh);
  return ContentDigest{length_, hash.low64, hash.high64};
}

}  // namespace besedka
