// Finding many keys in a text at once, by the hashes of the text's pieces.
#include "knowledge/held_keys.h"

#include <algorithm>
#include <array>

#include "engine/normalize.h"
#include "engine/scanner.h"

namespace besedka::knowledge {
namespace {

// The hash of a piece of text grows a byte at a time (h * kBase + the byte
// + 1), so that from one place of a text the pieces of every length are
// hashed in one pass.
constexpr std::uint64_t kBase = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kFirstStart = 4;  // the shortest start the index keeps
// Marks a start that is there (some keys start so, all of them longer).
constexpr std::uint32_t kStarts = std::uint32_t{1} << 31;

std::uint32_t Finish(std::uint64_t hash, std::size_t length) {
  hash ^= length * 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 31;
  hash *= 0xD6E8FEB86659FD93ull;
  hash ^= hash >> 32;
  return static_cast<std::uint32_t>(hash) | 1;
}

// The bit of a key of this length among the lengths of a start of first
// bytes.
std::uint32_t LengthBit(std::size_t first, std::size_t length) {
  return std::uint32_t{1} << ((length - first) * 31 / first);
}

// The bit of a key's first three bytes in first_three_.
constexpr std::size_t kThreeBytesBits = 1 << 19;

std::size_t ThreeBytes(unsigned char a, unsigned char b, unsigned char c) {
  return ((a * 0x10000u + b * 0x100u + c) * 0x9E3779B1u) >> (32 - 19);
}

// CyrUpper of every byte.
const char* UpperTable() {
  static const auto table = [] {
    std::array<char, 256> upper{};
    for (int b = 0; b < 256; ++b) upper[b] = CyrUpperChar(static_cast<char>(b));
    return upper;
  }();
  return table.data();
}

std::size_t SlotsFor(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  return size;
}

}  // namespace

HeldKeyIndex::HeldKeyIndex(const std::vector<std::string_view>& keys, bool upper)
    : keys_(keys), upper_(upper) {
  const char* fold = UpperTable();
  for (const std::string_view key : keys_) longest_ = std::max(longest_, key.size());
  has_length_.assign(longest_ + 1, false);
  one_byte_.assign(256, false);
  two_bytes_.assign(256 * 256, false);
  first_three_.assign(kThreeBytesBits, false);
  by_hash_.assign(SlotsFor(keys_.size()), Key{0, 0});
  starts_.assign(SlotsFor(keys_.size()), Start{0, 0});
  const std::size_t key_mask = by_hash_.size() - 1;
  std::vector<std::uint32_t> short_keys;
  for (std::uint32_t id = 0; id < keys_.size(); ++id) {
    const std::string_view key = keys_[id];
    if (key.empty()) continue;
    has_length_[key.size()] = true;
    const auto byte = [&](std::size_t i) {
      return static_cast<unsigned char>(upper_ ? fold[static_cast<unsigned char>(key[i])] : key[i]);
    };
    if (key.size() == 1) {
      one_byte_[byte(0)] = true;
    } else if (key.size() == 2) {
      two_bytes_[byte(0) * 256u + byte(1)] = true;
    } else {
      first_three_[ThreeBytes(byte(0), byte(1), byte(2))] = true;
    }
    std::uint64_t hash = 0;
    std::size_t next_start = kFirstStart;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const char c = upper_ ? fold[static_cast<unsigned char>(key[i])] : key[i];
      hash = hash * kBase + static_cast<unsigned char>(c) + 1;
      if (i + 1 != next_start) continue;
      AddStart(Finish(hash, next_start),
               key.size() < next_start * 2 ? LengthBit(next_start, key.size()) : 0);
      next_start *= 2;
    }
    const std::uint32_t whole = Finish(hash, key.size());
    if (key.size() < kFirstStart) short_keys.push_back(whole);
    std::size_t slot = whole & key_mask;
    while (by_hash_[slot].hash != 0) slot = (slot + 1) & key_mask;
    by_hash_[slot] = {whole, id};
  }
  // About 16 bits for each start and short key.
  maybe_.assign(SlotsFor(start_count_ + short_keys.size()) / 8, 0);
  maybe_mask_ = maybe_.size() - 1;
  const auto mark = [this](std::uint32_t hash) {
    maybe_[(hash >> 6) & maybe_mask_] |= std::uint64_t{1} << (hash & 63);
  };
  for (const Start& start : starts_) {
    if (start.hash != 0) mark(start.hash);
  }
  for (const std::uint32_t hash : short_keys) mark(hash);
}

void HeldKeyIndex::AddStart(std::uint32_t hash, std::uint32_t lengths) {
  if ((start_count_ + 1) * 2 > starts_.size()) {
    std::vector<Start> bigger(starts_.size() * 2, Start{0, 0});
    const std::size_t mask = bigger.size() - 1;
    for (const Start& start : starts_) {
      if (start.hash == 0) continue;
      std::size_t slot = start.hash & mask;
      while (bigger[slot].hash != 0) slot = (slot + 1) & mask;
      bigger[slot] = start;
    }
    starts_.swap(bigger);
  }
  const std::size_t mask = starts_.size() - 1;
  std::size_t slot = hash & mask;
  while (starts_[slot].hash != 0 && starts_[slot].hash != hash) slot = (slot + 1) & mask;
  if (starts_[slot].hash == 0) ++start_count_;
  starts_[slot].hash = hash;
  starts_[slot].lengths |= lengths;
}

std::uint32_t HeldKeyIndex::LengthsStarting(std::uint32_t hash) const {
  if (!MaybeThere(hash)) return 0;
  const std::size_t mask = starts_.size() - 1;
  for (std::size_t slot = hash & mask; starts_[slot].hash != 0; slot = (slot + 1) & mask) {
    if (starts_[slot].hash == hash) return starts_[slot].lengths | kStarts;
  }
  return 0;
}

bool HeldKeyIndex::KeyIs(std::uint32_t id, std::string_view piece) const {
  const std::string_view key = keys_[id];
  if (key.size() != piece.size()) return false;
  if (!upper_) return key == piece;
  const char* fold = UpperTable();
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (fold[static_cast<unsigned char>(key[i])] != piece[i]) return false;
  }
  return true;
}

void HeldKeyIndex::Search::FindKeys(std::string_view text, std::size_t start, std::size_t length,
                                    std::uint32_t hash) {
  if (length < kFirstStart && !index_.MaybeThere(hash)) return;
  const std::string_view piece = text.substr(start, length);
  const std::vector<Key>& by_hash = index_.by_hash_;
  const std::size_t mask = by_hash.size() - 1;
  // Every key with this hash: keys may repeat (two lines with one key).
  for (std::size_t slot = hash & mask; by_hash[slot].hash != 0; slot = (slot + 1) & mask) {
    const Key& key = by_hash[slot];
    if (key.hash != hash || !index_.KeyIs(key.id, piece)) continue;
    // Standing in the text is not yet being found there.
    if (ScanInput(text, piece)) {
      held_.push_back(key.id);
    } else {
      passed_over_ = true;
    }
  }
}

const std::vector<std::uint32_t>& HeldKeyIndex::Search::Held(std::string_view text) {
  held_.clear();
  passed_over_ = false;
  const std::size_t size = text.size();
  const std::size_t longest = index_.longest_;
  if (size == 0 || longest == 0) return held_;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t start = 0; start < size; ++start) {
    // The hash of the piece from start, of length bytes, grown as needed.
    std::uint64_t hash = byte(start) + 1;
    std::size_t length = 1;
    const auto grow_to = [&](std::size_t to) {
      for (; length < to; ++length) hash = hash * kBase + byte(start + length) + 1;
      return Finish(hash, length);
    };
    if (index_.one_byte_[byte(start)]) FindKeys(text, start, 1, Finish(hash, 1));
    if (size - start < 2) continue;
    if (index_.two_bytes_[byte(start) * 256u + byte(start + 1)]) {
      FindKeys(text, start, 2, grow_to(2));
    }
    if (size - start < 3 ||
        !index_.first_three_[ThreeBytes(byte(start), byte(start + 1), byte(start + 2))]) {
      continue;
    }
    if (index_.has_length_[3]) FindKeys(text, start, 3, grow_to(3));
    const std::size_t reach = std::min(size - start, longest);
    for (std::size_t first = kFirstStart; first <= reach; first *= 2) {
      const std::uint32_t lengths = index_.LengthsStarting(grow_to(first));
      if (lengths == 0) break;
      const std::size_t last = std::min(first * 2 - 1, reach);
      for (std::size_t to = first; to <= last; ++to) {
        const std::uint32_t piece = grow_to(to);
        if ((lengths & LengthBit(first, to)) != 0) FindKeys(text, start, to, piece);
      }
    }
  }
  return held_;
}

}  // namespace besedka::knowledge
