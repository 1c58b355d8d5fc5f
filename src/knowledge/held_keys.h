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
  // keys[i] is the key of id i; keys and their bytes must outlive the
  // index. An empty key is never found (nor does the scanner find one).
  // With upper, each key is taken as CyrUpper makes it.
  explicit HeldKeyIndex(const std::vector<std::string_view>& keys, bool upper = false);

  // One thread's searches of the index, with their work space. The index
  // must outlive it; any number of searches may go on at once.
  class Search {
   public:
    explicit Search(const HeldKeyIndex& index) : index_(index) {}

    // The ids of the keys that ScanInput(text, key) finds, each at least
    // once (a key standing twice in the text may be named twice), in no
    // particular order; valid until the next call.
    const std::vector<std::uint32_t>& Held(std::string_view text);

    // Whether, in the last text, a key stands where the scanner does not
    // find it (it passes over some places, see ScanInput).
    bool PassedOver() const { return passed_over_; }

   private:
    // The keys that are the piece of text of this hash, found by the scanner.
    void FindKeys(std::string_view text, std::size_t start, std::size_t length, std::uint32_t hash);

    const HeldKeyIndex& index_;
    std::vector<std::uint32_t> held_;
    bool passed_over_ = false;
  };

 private:
  // The tables hold 32 bits of each hash, never 0 (a free slot), which
  // also choose the slot: two pieces rarely share them, and when they do,
  // the bytes tell them apart.
  struct Key {
    std::uint32_t hash;
    std::uint32_t id;
  };
  // The first bytes of keys, 4, 8, 16... of them, and the lengths of the
  // keys that start so, from that many bytes to one fewer than twice as
  // many: bit i for first + i bytes, or, past 31 bits, a group of lengths
  // each for the longer ones.
  struct Start {
    std::uint32_t hash;
    std::uint32_t lengths;
  };

  // The lengths of keys that start with the bytes of this hash (see
  // Start); 0 when no key starts so.
  std::uint32_t LengthsStarting(std::uint32_t hash) const;
  bool MaybeThere(std::uint32_t hash) const {
    return (maybe_[(hash >> 6) & maybe_mask_] >> (hash & 63) & 1) != 0;
  }
  void AddStart(std::uint32_t hash, std::uint32_t lengths);
  bool KeyIs(std::uint32_t id, std::string_view piece) const;

  const std::vector<std::string_view>& keys_;
  bool upper_;
  // Every key by the hash of its bytes; open addressing, at most half full.
  std::vector<Key> by_hash_;
  // The keys' first 4, 8, 16... bytes (as far as each key reaches): a place
  // of the text where none starts holds no key of that length or longer.
  std::vector<Start> starts_;
  std::size_t start_count_ = 0;
  // A bit for the hash of each start and of each key shorter than the
  // first start: few of a text's places start a key, and this small table
  // tells most of the others without a look into the large ones.
  std::vector<std::uint64_t> maybe_;
  std::size_t maybe_mask_ = 0;
  std::vector<bool> has_length_;  // whether some key is this many bytes long
  // Whether some key is this one byte, these two bytes (first * 256 +
  // second), or starts with three bytes of this hash (ThreeBytes): most
  // places of a text start no key, and these small tables tell so without
  // a look into the large ones.
  std::vector<bool> one_byte_;
  std::vector<bool> two_bytes_;
  std::vector<bool> first_three_;
  std::size_t longest_ = 0;
};

}  // namespace besedka::knowledge
