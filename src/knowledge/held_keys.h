// Which of many keys the lookup would find in a text: the keys that stand
// in it where the scanner (ScanInput) finds them. Teaching asks it for
// hundreds of thousands of texts against hundreds of thousands of keys, so
// no text is scanned for each key: a key can only be found where it stands
// in the text whole, so each place of the text is looked up among the
// keys by the hash of the bytes that start there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace besedka::knowledge {

class HeldKeyIndex {
 public:
  // keys[i] is the key of id i; the bytes must outlive the index. An empty
  // key is never found (nor does the scanner find one).
  explicit HeldKeyIndex(const std::vector<std::string_view>& keys);

  // Calls found(id) for every key that ScanInput(text, key) finds, at
  // least once each (a key standing twice in the text may be named twice),
  // in no particular order. One call at a time: the index keeps its work
  // space between calls.
  template <typename Found>
  void ForEachHeld(std::string_view text, Found&& found) const {
    Candidates(text);
    for (const std::uint32_t id : candidates_) found(id);
  }

 private:
  struct Key {
    std::uint64_t hash;  // never 0, which marks a free slot
    std::uint32_t id;
  };

  // The keys that ScanInput finds in text, into candidates_.
  void Candidates(std::string_view text) const;
  std::uint64_t HashAt(std::size_t start, std::size_t length) const;
  bool StartsAKey(std::uint64_t hash) const;
  void FindKeys(std::string_view text, std::size_t start, std::size_t length) const;

  std::vector<std::string_view> keys_;
  // Every key by the hash of its bytes; open addressing, at most half full.
  std::vector<Key> by_hash_;
  // The hashes of the keys' first 4, 8, 16... bytes (as far as each key
  // reaches): a place of the text where none starts holds no key of that
  // length or longer.
  std::vector<std::uint64_t> starts_;
  std::vector<bool> has_length_;  // whether some key is this many bytes long
  std::size_t longest_ = 0;

  // Work space of a call: the hashes of the text's first bytes, the powers
  // of the hash's base, and the keys found.
  mutable std::vector<std::uint64_t> prefix_;
  mutable std::vector<std::uint64_t> power_;
  mutable std::vector<std::uint32_t> candidates_;
};

}  // namespace besedka::knowledge
