// A flat hash table from a key's hash to the order stamps of the lines that
// hold that key: two words a slot, no node per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace besedka {

class KeyTable {
 public:
  // Room for count entries without growing.
  void Reset(std::size_t count);
  void Insert(std::uint64_t hash, std::uint64_t stamp);
  // Removes the entry, when there is one.
  void Erase(std::uint64_t hash, std::uint64_t stamp);
  // Appends the stamps of every entry of hash.
  void StampsOf(std::uint64_t hash, std::vector<std::uint64_t>* stamps) const;

  std::size_t MemoryBytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  // Stamps at and above kTombstone mark free slots, never entries.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static constexpr std::uint64_t kTombstone = kEmpty - 1;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t stamp = kEmpty;
  };

  std::size_t First(std::uint64_t hash) const;
  // Makes room for one more entry: a larger table, or the same size without
  // its tombstones.
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, or none
  std::size_t entries_ = 0;
  std::size_t tombstones_ = 0;
};

}  // namespace besedka
