// The key index: hashes of the keys and a filter of their beginnings.
#include "engine/key_index.h"

#include <algorithm>
#include <utility>

#include "engine/key_line.h"

namespace besedka {
namespace {

// FNV-1a, taken one byte further at a time: the hash of every beginning of a
// text comes on the way to the hash of the text.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
std::uint64_t HashStep(std::uint64_t hash, char byte) {
  return (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
}

std::uint64_t HashOf(std::string_view text) {
  std::uint64_t hash = kHashStart;
  for (const char byte : text) hash = HashStep(hash, byte);
  return hash;
}

// A whole key is marked apart from the same text as a beginning.
constexpr std::uint64_t kWholeKey = 0x9e3779b97f4a7c15ull;

// Spreads a hash over all its bits (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The key of a line that the index holds: before the caret, not longer than
// kLongestKey; empty when the line holds none.
std::string_view IndexedKey(std::string_view line) {
  const std::int32_t caret = CaretIndex(line);
  if (caret < 0 || static_cast<std::size_t>(caret) > KeyIndex::kLongestKey) return {};
  return line.substr(0, static_cast<std::size_t>(caret));
}

}  // namespace

void KeyIndex::Rebuild(const std::vector<std::string>& lines) {
  stamps_.clear();
  next_stamp_ = 0;
  std::size_t beginnings = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    beginnings += std::min(IndexedKey(lines[i]).size(), kFilteredBeginning) + 1;
  }
  const std::size_t words =
      std::min<std::size_t>(kMostFilterBits / 64,
                            ((beginnings + beginnings / 4 + 1024) * kBitsPerMark + 63) / 64);
  filter_.assign(words, 0);
  filter_bits_ = words * 64;
  marks_ = 0;
  stamps_.reserve(lines.size());
  keys_.Reset(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::uint64_t stamp = next_stamp_++;
    stamps_.push_back(stamp);
    if (i > 0) Index(lines[i], stamp);
  }
}

void KeyIndex::Appended(std::string_view line) {
  const std::uint64_t stamp = next_stamp_++;
  // Line 0 of an empty file is no key.
  const bool first = stamps_.empty();
  stamps_.push_back(stamp);
  if (!first) Index(line, stamp);
}

void KeyIndex::Erasing(int i, std::string_view line) {
  if (i < 0 || static_cast<std::size_t>(i) >= stamps_.size()) return;
  const std::uint64_t stamp = stamps_[static_cast<std::size_t>(i)];
  const std::string_view key = IndexedKey(line);
  if (!key.empty()) {
    keys_.Erase(HashOf(key), stamp);
  }
  stamps_.erase(stamps_.begin() + i);
  // The filter keeps the key's marks: a false hit at worst.
}

void KeyIndex::Punching(int i, std::string_view line) {
  if (i < 0 || static_cast<std::size_t>(i) >= stamps_.size()) return;
  const std::string_view key = IndexedKey(line);
  if (!key.empty()) keys_.Erase(HashOf(key), stamps_[static_cast<std::size_t>(i)]);
}

void KeyIndex::RemoveMarked(const std::vector<std::uint8_t>& marked) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stamps_.size(); ++i) {
    if (i < marked.size() && marked[i] != 0) continue;
    stamps_[kept++] = stamps_[i];
  }
  stamps_.resize(kept);
}

void KeyIndex::Index(std::string_view line, std::uint64_t stamp) {
  const std::string_view key = IndexedKey(line);
  if (key.empty()) return;
  std::uint64_t hash = kHashStart;
  for (std::size_t length = 1; length <= key.size(); ++length) {
    hash = HashStep(hash, key[length - 1]);
    if (length <= kFilteredBeginning) Mark(hash);
  }
  Mark(hash ^ kWholeKey);
  keys_.Insert(hash, stamp);
}

// The two bits of a hash: each 32-bit half of the mixed hash scaled to the
// filter's size (a multiplication in place of a division).
std::pair<std::uint64_t, std::uint64_t> KeyIndex::BitsOf(std::uint64_t hash) const {
  const std::uint64_t mixed = Mix(hash);
  return {((mixed & 0xffffffffu) * filter_bits_) >> 32, ((mixed >> 32) * filter_bits_) >> 32};
}

void KeyIndex::Mark(std::uint64_t hash) {
  const auto [a, b] = BitsOf(hash);
  filter_[a / 64] |= std::uint64_t{1} << (a % 64);
  filter_[b / 64] |= std::uint64_t{1} << (b % 64);
  ++marks_;
}

bool KeyIndex::Marked(std::uint64_t hash) const {
  if (filter_.empty()) return false;
  const auto [a, b] = BitsOf(hash);
  return (filter_[a / 64] >> (a % 64) & 1) != 0 && (filter_[b / 64] >> (b % 64) & 1) != 0;
}

void KeyIndex::Candidates(std::string_view input, std::vector<int>* lines) const {
  std::vector<std::uint64_t> stamps;
  for (std::size_t start = 0; start < input.size(); ++start) {
    std::uint64_t hash = kHashStart;
    for (std::size_t end = start; end < input.size(); ++end) {
      hash = HashStep(hash, input[end]);
      // No key begins so: none goes on from here either.
      if (end - start < kFilteredBeginning && !Marked(hash)) break;
      if (!Marked(hash ^ kWholeKey)) continue;
      keys_.StampsOf(hash, &stamps);
    }
  }
  Place(stamps, lines);
}

void KeyIndex::LinesWithKey(std::string_view key, std::vector<int>* lines) const {
  std::vector<std::uint64_t> stamps;
  keys_.StampsOf(HashOf(key), &stamps);
  Place(stamps, lines);
}

// Turns stamps into line numbers, in file order and each once; line 0 (which
// a removal may have made of a key line) is left out.
void KeyIndex::Place(std::vector<std::uint64_t>& stamps, std::vector<int>* lines) const {
  std::sort(stamps.begin(), stamps.end());
  stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
  for (const std::uint64_t stamp : stamps) {
    const auto at = std::lower_bound(stamps_.begin(), stamps_.end(), stamp);
    if (at == stamps_.end() || *at != stamp || at == stamps_.begin()) continue;
    lines->push_back(static_cast<int>(at - stamps_.begin()));
  }
}

std::size_t KeyIndex::MemoryBytes() const {
  return stamps_.capacity() * sizeof(std::uint64_t) + filter_.capacity() * sizeof(std::uint64_t) +
         keys_.MemoryBytes();
}

}  // namespace besedka
