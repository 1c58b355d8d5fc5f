// Gathering the taught pairs without repeats, and merging them into the
// knowledge file's lines.
#include "knowledge/knowledge_merge.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "base/line_store.h"
#include "engine/key_line.h"

namespace besedka::knowledge {
namespace {

constexpr std::size_t kKeyBlockSize = 1 << 20;

std::size_t PairHash(std::uint32_t entry, std::string_view reply) {
  return std::hash<std::string_view>{}(reply) ^ (entry * 0x9E3779B97F4A7C15ull);
}

// A small open-addressing set of (entry, reply), for the replies a line
// already holds.
class ReplySet {
 public:
  explicit ReplySet(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.resize(size);
  }
  // False when it was there already.
  bool Insert(std::uint32_t entry, std::string_view reply) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    return InsertInto(slots_, entry, reply);
  }
  bool Contains(std::uint32_t entry, std::string_view reply) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = PairHash(entry, reply) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.used) return false;
      if (slot.entry == entry && slot.reply == reply) return true;
    }
  }

 private:
  struct Slot {
    bool used = false;
    std::uint32_t entry = 0;
    std::string_view reply;
  };
  bool InsertInto(std::vector<Slot>& slots, std::uint32_t entry, std::string_view reply) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = PairHash(entry, reply) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.used) {
        slot = {true, entry, reply};
        ++count_;
        return true;
      }
      if (slot.entry == entry && slot.reply == reply) return false;
    }
  }
  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    count_ = 0;
    for (const Slot& slot : slots_) {
      if (slot.used) InsertInto(bigger, slot.entry, slot.reply);
    }
    slots_.swap(bigger);
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace

TaughtKnowledge::TaughtKnowledge() : pair_slots_(1024, 0) {}
TaughtKnowledge::~TaughtKnowledge() = default;

std::string_view TaughtKnowledge::StoreKey(std::string_view key) {
  if (key_blocks_.empty() || block_used_ + key.size() > kKeyBlockSize) {
    key_blocks_.push_back(std::make_unique<char[]>(std::max(kKeyBlockSize, key.size())));
    block_used_ = 0;
  }
  char* place = key_blocks_.back().get() + block_used_;
  std::memcpy(place, key.data(), key.size());
  block_used_ += key.size();
  return std::string_view(place, key.size());
}

std::uint32_t TaughtKnowledge::EntryOf(std::string_view key) {
  const auto found = entry_of_key_.find(key);
  if (found != entry_of_key_.end()) return found->second;
  const auto entry = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({StoreKey(key)});
  entry_of_key_.emplace(entries_.back().key, entry);
  return entry;
}

void TaughtKnowledge::Grow() {
  std::vector<std::uint32_t> bigger(pair_slots_.size() * 2, 0);
  const std::size_t mask = bigger.size() - 1;
  for (const std::uint32_t slot : pair_slots_) {
    if (slot == 0) continue;
    const Pair& pair = pairs_[slot - 1];
    std::size_t i = PairHash(pair.entry, pair.reply) & mask;
    while (bigger[i] != 0) i = (i + 1) & mask;
    bigger[i] = slot;
  }
  pair_slots_.swap(bigger);
}

bool TaughtKnowledge::Add(std::string_view key, std::string_view reply) {
  const std::uint32_t entry = EntryOf(key);
  if ((pairs_.size() + 1) * 2 > pair_slots_.size()) Grow();
  const std::size_t mask = pair_slots_.size() - 1;
  std::size_t i = PairHash(entry, reply) & mask;
  for (; pair_slots_[i] != 0; i = (i + 1) & mask) {
    const Pair& pair = pairs_[pair_slots_[i] - 1];
    if (pair.entry == entry && pair.reply == reply) return false;
  }
  pairs_.push_back({entry, reply});
  pair_slots_[i] = static_cast<std::uint32_t>(pairs_.size());
  return true;
}

MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught) {
  MergeResult result;
  const std::size_t entry_count = taught.entries_.size();
  if (taught.pairs_.empty()) return result;
  if (store.Count() == 0) store.Add("");

  // The first line from line 1 on that has each key.
  std::vector<int> line_of_entry(entry_count, -1);
  std::size_t bound = 0;
  for (int i = 1; i < store.Count() && bound < entry_count; ++i) {
    const std::string& line = store.Get(i);
    const std::int32_t caret = CaretIndex(line);
    if (caret < 0) continue;
    const auto found =
        taught.entry_of_key_.find(std::string_view(line).substr(0, static_cast<std::size_t>(caret)));
    if (found == taught.entry_of_key_.end() || line_of_entry[found->second] >= 0) continue;
    line_of_entry[found->second] = i;
    ++bound;
  }

  // The replies those lines hold: every text between the caret and a ";" or
  // between two ";".
  std::size_t held_count = 0;
  for (std::size_t entry = 0; entry < entry_count; ++entry) {
    if (line_of_entry[entry] < 0) continue;
    const std::string& line = store.Get(line_of_entry[entry]);
    held_count += static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
  }
  ReplySet held(held_count);
  for (std::size_t entry = 0; entry < entry_count; ++entry) {
    if (line_of_entry[entry] < 0) continue;
    const std::string_view line = store.Get(line_of_entry[entry]);
    std::size_t start = static_cast<std::size_t>(CaretIndex(line)) + 1;
    for (std::size_t end; (end = line.find(';', start)) != std::string_view::npos; start = end + 1) {
      held.Insert(static_cast<std::uint32_t>(entry), line.substr(start, end - start));
    }
  }

  // What each entry gains, in the order the replies were first taught.
  std::vector<std::string> gained(entry_count);
  for (const TaughtKnowledge::Pair& pair : taught.pairs_) {
    if (line_of_entry[pair.entry] >= 0 && held.Contains(pair.entry, pair.reply)) {
      ++result.replies_known;
      continue;
    }
    gained[pair.entry] += pair.reply;
    gained[pair.entry] += ';';
    ++result.replies_added;
  }

  for (std::size_t entry = 0; entry < entry_count; ++entry) {
    const int line = line_of_entry[entry];
    if (line < 0 || gained[entry].empty()) continue;
    const std::string& text = store.Get(line);
    // A line whose last reply lacks its ";" (written by hand) gets it first,
    // so that the reply is not joined to the new one.
    const bool closed = text.back() == ';' || static_cast<std::size_t>(CaretIndex(text)) + 1 == text.size();
    store.AppendTo(line, closed ? gained[entry] : ";" + gained[entry]);
    result.changed_lines.push_back(line);
  }
  std::sort(result.changed_lines.begin(), result.changed_lines.end());

  std::vector<std::uint32_t> new_entries;
  for (std::size_t entry = 0; entry < entry_count; ++entry) {
    if (line_of_entry[entry] < 0 && !gained[entry].empty()) {
      new_entries.push_back(static_cast<std::uint32_t>(entry));
    }
  }
  std::stable_sort(new_entries.begin(), new_entries.end(),
                   [&](std::uint32_t a, std::uint32_t b) {
                     return taught.entries_[a].key.size() > taught.entries_[b].key.size();
                   });
  for (const std::uint32_t entry : new_entries) {
    std::string line(taught.entries_[entry].key);
    line += '^';
    line += gained[entry];
    std::string().swap(gained[entry]);
    store.Add(line);
    result.changed_lines.push_back(store.Count() - 1);
    ++result.keys_added;
  }
  return result;
}

}  // namespace besedka::knowledge
