// What a run teaches, gathered key by key, and its merge into the lines of
// the knowledge file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace besedka {
class LineStore;
}

namespace besedka::knowledge {

struct MergeResult {
  std::uint64_t keys_added = 0;
  std::uint64_t replies_added = 0;
  std::uint64_t replies_known = 0;  // already under the key in the file
  // The lines changed or added, in order of line number.
  std::vector<int> changed_lines;
};

class TaughtKnowledge;

// Puts what was taught into the lines of the knowledge file (see below).
MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught);

class TaughtKnowledge {
 public:
  TaughtKnowledge();
  ~TaughtKnowledge();
  TaughtKnowledge(const TaughtKnowledge&) = delete;
  TaughtKnowledge& operator=(const TaughtKnowledge&) = delete;

  // Teaches reply under key (both Windows-1251; the key as TaughtKey gives
  // it, the reply an utterance text). The reply's bytes must outlive the
  // object (they are the sources' texts); the key is copied. False when the
  // same reply is already taught under the same key in this run.
  bool Add(std::string_view key, std::string_view reply);

  std::size_t KeyCount() const { return entries_.size(); }
  std::size_t PairCount() const { return pairs_.size(); }

 private:
  friend MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught);

  struct Entry {
    std::string_view key;
  };
  struct Pair {
    std::uint32_t entry;
    std::string_view reply;
  };

  std::string_view StoreKey(std::string_view key);
  std::uint32_t EntryOf(std::string_view key);
  void Grow();

  // The keys' bytes, in blocks that never move, so that views stay valid.
  std::vector<std::unique_ptr<char[]>> key_blocks_;
  std::size_t block_used_ = 0;
  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, std::uint32_t> entry_of_key_;
  std::vector<Pair> pairs_;
  // Open addressing over pairs_: each slot 0 or a pair's index plus one.
  std::vector<std::uint32_t> pair_slots_;
};


// Puts what was taught into the lines of the knowledge file, keeping every
// line byte for byte and in order: a key that a line from line 1 on already
// has (its text before the first "^" at position 2 or later, exactly) gains
// the replies it lacks at the end of its first such line; the other keys
// go to the end, one new line each (key, "^", then each reply followed by
// ";"), the longest key first, so that a taught key is not hidden by a
// shorter one that it holds. An empty store first gets an empty line 0,
// which no lookup reads as a key.
MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught);

}  // namespace besedka::knowledge
