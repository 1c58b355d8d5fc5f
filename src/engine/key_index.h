// The index of the knowledge file's keys: which key lines may answer an
// input, without taking every key line apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/key_table.h"

namespace besedka {

// Every key the scanner finds in an input stands in it as a whole, so the
// lines whose key may be found are among those whose key is a substring of
// the input. The index holds a hash of every key (the text before the line's
// caret) with the line's order stamp, and a filter (Bloom's) of the hashes of
// the keys and of their beginnings of up to kFilteredBeginning characters: an
// input's substrings are hashed start by start, each start given up as soon
// as the filter knows no key beginning so, and only a substring that the
// filter takes for a key is looked up. False hits cost a look only; a line
// whose key stands in the input is never missed. Beginnings longer than a
// few characters would sharpen the filter little and cost a mark each.
//
// Lines carry order stamps that only grow, so that the index need not
// renumber anything when a line is removed: a line's place is found from its
// stamp by a binary search.
class KeyIndex {
 public:
  // The longest key the index holds; keys longer than that are found by the
  // plain scan, which a longer input gets.
  static constexpr std::size_t kLongestKey = 255;

  // Indexes every line; line 0 is never a key.
  void Rebuild(const std::vector<std::string>& lines);
  // The line was added after the last one.
  void Appended(std::string_view line);
  // Line i, whose text is line, is about to be removed.
  void Erasing(int i, std::string_view line);
  // Line i, whose text is line, becomes a hole: it is no longer found, and
  // keeps its place until RemoveMarked.
  void Punching(int i, std::string_view line);
  // The holes, one mark per line as the line store's DeleteMarked takes
  // them, are removed.
  void RemoveMarked(const std::vector<std::uint8_t>& marked);

  // Whether the filter has grown so full since the last Rebuild that it
  // would let through many false hits, and a rebuild would make it larger:
  // the owner then rebuilds.
  bool Crowded() const {
    return marks_ * kBitsPerMark > filter_bits_ && filter_bits_ < kMostFilterBits;
  }

  // Whether Candidates gives every line that may answer text.
  bool Covers(std::string_view text) const { return text.size() <= kLongestKey; }

  // Appends to lines, in file order and each once, the lines from 1 whose key
  // may stand in input (Covers(input) must hold): every line whose key does
  // is among them.
  void Candidates(std::string_view input, std::vector<int>* lines) const;
  // The same for the lines whose key may equal key exactly.
  void LinesWithKey(std::string_view key, std::vector<int>* lines) const;

  // Bytes held by the index, for the benchmarks.
  std::size_t MemoryBytes() const;

 private:
  // Bits of filter per hash marked, at most; about 2 % false hits.
  static constexpr std::size_t kBitsPerMark = 10;
  // The longest beginning of a key that the filter holds.
  static constexpr std::size_t kFilteredBeginning = 8;
  // Bit numbers are scaled from 32 bits: a larger filter is no use.
  static constexpr std::uint64_t kMostFilterBits = std::uint64_t{1} << 32;

  void Index(std::string_view line, std::uint64_t stamp);
  std::pair<std::uint64_t, std::uint64_t> BitsOf(std::uint64_t hash) const;
  void Mark(std::uint64_t hash);
  bool Marked(std::uint64_t hash) const;
  void Place(std::vector<std::uint64_t>& stamps, std::vector<int>* lines) const;

  // stamps_[i] is line i's; strictly increasing.
  std::vector<std::uint64_t> stamps_;
  std::uint64_t next_stamp_ = 0;
  // Key hash to the stamps of the lines holding that key.
  KeyTable keys_;
  // The filter of the keys' beginnings and of the keys themselves.
  std::vector<std::uint64_t> filter_;
  std::uint64_t filter_bits_ = 0;  // below 2^32
  std::size_t marks_ = 0;          // hashes marked since the filter was sized
};

}  // namespace besedka
