// The key table: open addressing with linear probing.
#include "engine/key_table.h"

#include <utility>

namespace besedka {
namespace {

// At most seven slots in ten taken, tombstones included.
bool Crowded(std::size_t taken, std::size_t slots) { return taken * 10 >= slots * 7; }

}  // namespace

void KeyTable::Reset(std::size_t count) {
  std::size_t slots = 16;
  while (Crowded(count + 1, slots)) slots *= 2;
  slots_.assign(slots, Slot{});
  entries_ = 0;
  tombstones_ = 0;
}

std::size_t KeyTable::First(std::uint64_t hash) const {
  // The hash's high bits: the low bits of FNV-1a vary least.
  return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ull) >> 32) & (slots_.size() - 1);
}

void KeyTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // Room for twice the entries: a table of mostly tombstones may come out
  // no larger.
  Reset(entries_ * 2 + 1);
  for (const Slot& slot : old) {
    if (slot.stamp < kTombstone) Insert(slot.hash, slot.stamp);
  }
}

void KeyTable::Insert(std::uint64_t hash, std::uint64_t stamp) {
  if (slots_.empty() || Crowded(entries_ + tombstones_ + 1, slots_.size())) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = First(hash);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.stamp >= kTombstone) {
      if (slot.stamp == kTombstone) --tombstones_;
      slot = {hash, stamp};
      ++entries_;
      return;
    }
  }
}

void KeyTable::Erase(std::uint64_t hash, std::uint64_t stamp) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = First(hash); slots_[at].stamp != kEmpty; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.hash == hash && slot.stamp == stamp) {
      slot.stamp = kTombstone;
      --entries_;
      ++tombstones_;
      return;
    }
  }
}

void KeyTable::StampsOf(std::uint64_t hash, std::vector<std::uint64_t>* stamps) const {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = First(hash); slots_[at].stamp != kEmpty; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && slot.stamp < kTombstone) stamps->push_back(slot.stamp);
  }
}

}  // namespace besedka
