// The content digest on XXH3, compiled in from its header.
#include "engine/content_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace besedka {

struct DigestSink::State {
  XXH3_state_t xxh;
};

DigestSink::DigestSink() : state_(std::make_unique<State>()) {
  XXH3_128bits_reset(&state_->xxh);
}

DigestSink::~DigestSink() = default;

bool DigestSink::Write(std::string_view bytes) {
  XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
  length_ += bytes.size();
  return true;
}

ContentDigest DigestSink::Digest() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(&state_->xxh);
  return ContentDigest{length_, hash.low64, hash.high64};
}

}  // namespace besedka
