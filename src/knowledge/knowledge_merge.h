// What a run teaches, gathered key by key, and its merge into the lines of
// the knowledge file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {
class LineSink;
class LineStore;
}

namespace besedka::knowledge {

struct MergeResult {
  std::uint64_t keys_added = 0;
  std::uint64_t replies_added = 0;
  std::uint64_t replies_known = 0;  // already under the key in the file
  // The lines changed or added, in order of line number (of the file as
  // merged, from 0).
  std::vector<int> changed_lines;
  // Keys the run taught (a new line, or replies added to an old one) that
  // are not found when typed as they stand: the line of a key above, one
  // that they hold, answers them.
  struct Hidden {
    int line;  // the key's line, numbered as changed_lines are
    int by;    // the line that answers in its place
  };
  std::vector<Hidden> hidden;
};

// The key lines a merge adds, written only when the file is: one line per
// key that no line has (key, "^", then each reply followed by ";"). Each
// goes below the last line whose key holds it (as the lookup finds a key
// in what is typed), and above the first line below that one whose key it
// holds, or at the end: so that, typed, it is found before the shorter
// keys it holds, while a phrase that holds only such a shorter key is
// answered by it as before, and a longer key keeps its answers. When a key
// that it holds stands above one that holds it, it cannot be both: it goes
// below the one that holds it, and is hidden. New keys before the same line
// go longest first, then in the order taught.
struct NewKeyLines {
  std::vector<std::uint32_t> entries;  // the keys, in the order of their lines
  std::vector<int> before;  // for each, the store's line it goes before (the count: the end)
};

// The pairs a run teaches, gathered by key, each reply once. Memory is a
// few flat lists: about 50 bytes a key with its first reply, and 16 for
// each other reply; the keys' and replies' bytes stay where they are.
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

  // Teaches reply under the key made of phrase (KeyPhraseOf), as Add does,
  // except that nothing is copied (the phrase's bytes must outlive the
  // object, like the reply's) and that the pair may wait: pairs are taught
  // in the order given, but a few at a time, so that the memory of the
  // index is asked for before it is read. Finish teaches those waiting.
  void AddPhrase(std::string_view phrase, std::string_view reply);
  void Finish();

  // AddPhrase with the phrase's hash worked out before, by PhraseHash,
  // which any thread may call.
  void AddPhrase(std::string_view phrase, std::string_view reply, std::uint64_t hash);
  static std::uint64_t PhraseHash(std::string_view phrase);

  // The pairs given again, the same reply under the same key.
  std::uint64_t RepeatCount() const { return repeats_; }

  // Room for this many pairs, at most, so that the lists are not moved as
  // they grow; a hint only.
  void Reserve(std::size_t pairs);

  std::size_t KeyCount() const { return entries_.size(); }
  std::size_t PairCount() const { return entries_.size() + pairs_.size(); }

 private:
  friend NewKeyLines MergeIntoLines(LineStore& store, const TaughtKnowledge& taught,
                                    MergeResult* result);
  friend void PlaceNewKeys(const LineStore& store, const TaughtKnowledge& taught,
                           const std::vector<bool>& is_bound, MergeResult* result,
                           NewKeyLines& added);
  friend void WriteMergedLines(const LineStore& store, const TaughtKnowledge& taught,
                               const NewKeyLines& lines, LineSink& sink);

  static constexpr std::uint32_t kNoPair = UINT32_MAX;
  static constexpr std::uint32_t kFirstReply = UINT32_MAX;

  // A key, held as the bytes it is made of (CyrUpper of them is the key),
  // with its first reply; the others follow in pairs_.
  struct Entry {
    const char* phrase;
    const char* reply;
    std::uint32_t size;
    std::uint32_t reply_size;
    std::uint32_t more;       // the first of the other replies, or kNoPair
    std::uint32_t last_more;  // the last of them
    std::string_view Reply() const { return {reply, reply_size}; }
  };
  struct Pair {
    const char* reply;
    std::uint32_t reply_size;
    std::uint32_t next;  // the entry's next reply, in the order taught
    std::string_view Reply() const { return {reply, reply_size}; }
  };

  // Calls visit with every reply of the entry, in the order taught.
  template <typename Visit>
  void ForEachReply(const Entry& entry, Visit&& visit) const {
    visit(entry.Reply());
    for (std::uint32_t p = entry.more; p != kNoPair; p = pairs_[p].next) visit(pairs_[p].Reply());
  }

  // A pair waiting in AddPhrase.
  struct Waiting {
    std::string_view phrase;
    std::string_view reply;
    std::uint64_t hash;
  };
  static constexpr std::size_t kWaiting = 16;

  // The entry of a key; UINT32_MAX when it has none.
  std::uint32_t Find(std::string_view key) const;
  // Teaches reply under the key made of phrase, whose hash is given; a new
  // key keeps phrase, or a copy of it.
  bool AddKey(std::uint64_t hash, std::string_view phrase, bool copy, std::string_view reply);
  const char* StoreKey(std::string_view key);
  void GrowKeySlots();
  std::string_view ReplyOfSlot(std::uint64_t slot) const;
  bool InsertReply(std::uint32_t entry, std::uint32_t code, std::string_view reply);
  void GrowReplySlots();

  // The keys' bytes, in blocks that never move.
  std::vector<std::unique_ptr<char[]>> key_blocks_;
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  std::vector<Entry> entries_;
  std::vector<Pair> pairs_;
  // Open addressing over entries_: each slot 0, or the key's hash in the
  // high half and its entry plus one in the low half.
  std::vector<std::uint64_t> key_slots_;
  std::size_t key_mask_ = 0;
  Waiting waiting_[kWaiting];
  std::size_t first_waiting_ = 0;
  std::size_t waiting_count_ = 0;
  std::uint64_t repeats_ = 0;
  // Open addressing over the replies of keys with more than one (a key's
  // second reply is told from its first directly): each slot 0, or the
  // entry in the high half and in the low half kFirstReply for its first
  // reply, else its pair plus one.
  std::vector<std::uint64_t> reply_slots_;
  std::size_t reply_count_ = 0;
};

// Puts what was taught (after TaughtKnowledge::Finish) into the lines of
// the knowledge file, keeping every line byte for byte and in order: a key
// that a line from line 1 on already has (its text before the first "^" at
// position 2 or later, exactly) gains the replies it lacks at the end of
// its first such line; the other keys get one new line each, placed among
// the file's lines (see NewKeyLines). An empty store first gets an empty
// line 0, which no lookup reads as a key.
//
// MergeIntoLines changes the store's own lines and gives the new ones;
// WriteMergedLines then writes the whole file as merged, as the file is
// saved; MergeInto does both, leaving the merged lines in the store.
NewKeyLines MergeIntoLines(LineStore& store, const TaughtKnowledge& taught, MergeResult* result);
void WriteMergedLines(const LineStore& store, const TaughtKnowledge& taught,
                      const NewKeyLines& lines, LineSink& sink);
MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught);

}  // namespace besedka::knowledge
