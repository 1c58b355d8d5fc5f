// Finding many keys in a text at once, by the hashes of the text's pieces.
#include "knowledge/held_keys.h"

#include <algorithm>

#include "engine/scanner.h"

namespace besedka::knowledge {
namespace {

// The hash of a text's first bytes grows a byte at a time (h * kBase + the
// byte + 1), so that the hash of any piece of a text comes from two of them.
constexpr std::uint64_t kBase = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kFirstStart = 4;  // the shortest start the index keeps

std::uint64_t Finish(std::uint64_t hash, std::size_t length) {
  hash ^= length * 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 31;
  hash *= 0xD6E8FEB86659FD93ull;
  hash ^= hash >> 32;
  return hash | 1;
}

std::size_t SlotsFor(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  return size;
}

}  // namespace

HeldKeyIndex::HeldKeyIndex(const std::vector<std::string_view>& keys) : keys_(keys) {
  std::size_t starts = 0;
  for (const std::string_view key : keys_) {
    longest_ = std::max(longest_, key.size());
    for (std::size_t length = kFirstStart; length <= key.size(); length *= 2) ++starts;
  }
  has_length_.assign(longest_ + 1, false);
  by_hash_.assign(SlotsFor(keys_.size()), Key{0, 0});
  starts_.assign(SlotsFor(starts), 0);
  const std::size_t key_mask = by_hash_.size() - 1;
  const std::size_t start_mask = starts_.size() - 1;
  for (std::uint32_t id = 0; id < keys_.size(); ++id) {
    const std::string_view key = keys_[id];
    if (key.empty()) continue;
    has_length_[key.size()] = true;
    std::uint64_t hash = 0;
    std::size_t next_start = kFirstStart;
    for (std::size_t i = 0; i < key.size(); ++i) {
      hash = hash * kBase + static_cast<unsigned char>(key[i]) + 1;
      if (i + 1 != next_start) continue;
      next_start *= 2;
      const std::uint64_t start = Finish(hash, i + 1);
      std::size_t slot = start & start_mask;
      while (starts_[slot] != 0 && starts_[slot] != start) slot = (slot + 1) & start_mask;
      starts_[slot] = start;
    }
    const std::uint64_t whole = Finish(hash, key.size());
    std::size_t slot = whole & key_mask;
    while (by_hash_[slot].hash != 0) slot = (slot + 1) & key_mask;
    by_hash_[slot] = {whole, id};
  }
}

std::uint64_t HeldKeyIndex::HashAt(std::size_t start, std::size_t length) const {
  return Finish(prefix_[start + length] - prefix_[start] * power_[length], length);
}

bool HeldKeyIndex::StartsAKey(std::uint64_t hash) const {
  const std::size_t mask = starts_.size() - 1;
  for (std::size_t slot = hash & mask; starts_[slot] != 0; slot = (slot + 1) & mask) {
    if (starts_[slot] == hash) return true;
  }
  return false;
}

void HeldKeyIndex::FindKeys(std::string_view text, std::size_t start, std::size_t length) const {
  const std::uint64_t hash = HashAt(start, length);
  const std::string_view piece = text.substr(start, length);
  const std::size_t mask = by_hash_.size() - 1;
  // Every key with this hash: keys may repeat (two lines with one key).
  for (std::size_t slot = hash & mask; by_hash_[slot].hash != 0; slot = (slot + 1) & mask) {
    const Key& key = by_hash_[slot];
    if (key.hash != hash || keys_[key.id] != piece) continue;
    // Standing in the text is not yet being found there: the scanner
    // passes over some places (see ScanInput).
    if (ScanInput(text, keys_[key.id])) candidates_.push_back(key.id);
  }
}

void HeldKeyIndex::Candidates(std::string_view text) const {
  candidates_.clear();
  const std::size_t size = text.size();
  if (size == 0 || longest_ == 0) return;
  prefix_.resize(size + 1);
  prefix_[0] = 0;
  for (std::size_t i = 0; i < size; ++i) {
    prefix_[i + 1] = prefix_[i] * kBase + static_cast<unsigned char>(text[i]) + 1;
  }
  const std::size_t reach_most = std::min(size, longest_);
  if (power_.empty()) power_.push_back(1);
  while (power_.size() <= reach_most) power_.push_back(power_.back() * kBase);

  for (std::size_t start = 0; start < size; ++start) {
    const std::size_t reach = std::min(size - start, longest_);
    for (std::size_t length = 1; length < kFirstStart && length <= reach; ++length) {
      if (has_length_[length]) FindKeys(text, start, length);
    }
    for (std::size_t first = kFirstStart; first <= reach; first *= 2) {
      if (!StartsAKey(HashAt(start, first))) break;
      const std::size_t last = std::min(first * 2 - 1, reach);
      for (std::size_t length = first; length <= last; ++length) {
        if (has_length_[length]) FindKeys(text, start, length);
      }
    }
  }
}

}  // namespace besedka::knowledge
