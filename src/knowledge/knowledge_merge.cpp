// Gathering the taught pairs without repeats, and merging them into the
// knowledge file's lines.
#include "knowledge/knowledge_merge.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "base/line_store.h"
#include "engine/key_line.h"
#include "engine/normalize.h"
#include "engine/scanner.h"
#include "knowledge/held_keys.h"
#include "knowledge/ordered_work.h"
#include "knowledge/utterance_text.h"
#include "text/line_sink.h"

namespace besedka::knowledge {
namespace {

constexpr std::size_t kKeyBlockSize = 1 << 20;
constexpr std::uint32_t kNoEntry = UINT32_MAX;
constexpr int kNotHidden = INT32_MAX;

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  return x;
}

// A hash of short texts (keys and replies, up to a few hundred bytes),
// eight bytes at a step.
std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull * (bytes.size() + 1);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, left);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
  }
  return Mix(hash);
}

// CyrUpper of every byte, as a table.
class UpperBytes {
 public:
  UpperBytes() {
    for (int b = 0; b < 256; ++b) table_[b] = CyrUpperChar(static_cast<char>(b));
  }
  char operator()(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  char table_[256];
};

const UpperBytes& Upper() {
  static const UpperBytes table;
  return table;
}

// Whether the key made of phrase is key, exactly.
bool KeyIs(std::string_view phrase, std::string_view key) {
  if (phrase.size() != key.size()) return false;
  const UpperBytes& upper = Upper();
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (upper(phrase[i]) != key[i]) return false;
  }
  return true;
}

// Whether two phrases make the same key.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const UpperBytes& upper = Upper();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

void AppendKey(const char* phrase, std::size_t size, std::string& out) {
  const UpperBytes& upper = Upper();
  const std::size_t start = out.size();
  out.resize(start + size);
  for (std::size_t i = 0; i < size; ++i) out[start + i] = upper(phrase[i]);
}

std::uint64_t PairHash(std::uint32_t entry, std::string_view reply) {
  return Mix(HashBytes(reply) ^ (entry * 0x9E3779B97F4A7C15ull));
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
  void Insert(std::uint32_t entry, std::string_view reply) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    InsertInto(slots_, entry, reply);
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
  void InsertInto(std::vector<Slot>& slots, std::uint32_t entry, std::string_view reply) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = PairHash(entry, reply) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.used) {
        slot = {true, entry, reply};
        ++count_;
        return;
      }
      if (slot.entry == entry && slot.reply == reply) return;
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

// The pieces of eight bytes of a set of keys, as a table of bits by their
// hash: a text with a piece that no key has is held by none of them.
class PiecesOfKeys {
 public:
  static constexpr std::size_t kPiece = 8;

  explicit PiecesOfKeys(const std::vector<std::string_view>& keys) {
    std::size_t pieces = 0;
    for (const std::string_view key : keys) pieces += key.size() >= kPiece ? key.size() - kPiece + 1 : 0;
    std::size_t words = 1;
    while (words * 64 < pieces * 8) words *= 2;  // about 8 bits a piece
    bits_.assign(words, 0);
    mask_ = words * 64 - 1;
    for (const std::string_view key : keys) {
      for (std::size_t i = 0; i + kPiece <= key.size(); ++i) Set(Hash(key.data() + i));
    }
  }

  // Whether some key may hold the key made of phrase (CyrUpper of it).
  bool MayHold(std::string_view phrase) const {
    if (phrase.size() < kPiece) return true;
    char key[kPiece];
    const std::size_t at[] = {0, (phrase.size() - kPiece) / 2, phrase.size() - kPiece};
    for (const std::size_t start : at) {
      for (std::size_t i = 0; i < kPiece; ++i) key[i] = Upper()(phrase[start + i]);
      if (!IsSet(Hash(key))) return false;
    }
    return true;
  }

 private:
  static std::uint64_t Hash(const char* piece) {
    std::uint64_t word;
    std::memcpy(&word, piece, kPiece);
    return Mix(word * 0x9E3779B97F4A7C15ull);
  }
  void Set(std::uint64_t hash) { bits_[(hash & mask_) >> 6] |= std::uint64_t{1} << (hash & 63); }
  bool IsSet(std::uint64_t hash) const { return (bits_[(hash & mask_) >> 6] >> (hash & 63) & 1) != 0; }

  std::vector<std::uint64_t> bits_;
  std::uint64_t mask_ = 0;
};

}  // namespace

TaughtKnowledge::TaughtKnowledge() : key_slots_(1024, 0), key_mask_(1023) {}
TaughtKnowledge::~TaughtKnowledge() = default;

void TaughtKnowledge::Reserve(std::size_t pairs) {
  entries_.reserve(pairs);
  // Slots for as many keys, at most half full.
  if (!entries_.empty()) return;
  std::size_t size = key_slots_.size();
  while (size < pairs * 2) size *= 2;
  if (size > key_slots_.size()) {
    key_slots_.assign(size, 0);
    key_mask_ = size - 1;
  }
}

const char* TaughtKnowledge::StoreKey(std::string_view key) {
  if (key_blocks_.empty() || block_used_ + key.size() > block_size_) {
    block_size_ = std::max(kKeyBlockSize, key.size());
    key_blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_used_ = 0;
  }
  char* place = key_blocks_.back().get() + block_used_;
  if (!key.empty()) std::memcpy(place, key.data(), key.size());
  block_used_ += key.size();
  return place;
}

std::uint32_t TaughtKnowledge::Find(std::string_view key) const {
  const std::uint64_t hash = HashBytes(key) >> 32;
  for (std::size_t i = hash & key_mask_;; i = (i + 1) & key_mask_) {
    const std::uint64_t slot = key_slots_[i];
    if (slot == 0) return kNoEntry;
    if ((slot >> 32) != hash) continue;
    const auto entry = static_cast<std::uint32_t>(slot) - 1;
    if (KeyIs({entries_[entry].phrase, entries_[entry].size}, key)) return entry;
  }
}

void TaughtKnowledge::GrowKeySlots() {
  std::vector<std::uint64_t> bigger(key_slots_.size() * 2, 0);
  const std::size_t mask = bigger.size() - 1;
  for (const std::uint64_t slot : key_slots_) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 32) & mask;
    while (bigger[i] != 0) i = (i + 1) & mask;
    bigger[i] = slot;
  }
  key_slots_.swap(bigger);
  key_mask_ = mask;
}

std::string_view TaughtKnowledge::ReplyOfSlot(std::uint64_t slot) const {
  const auto code = static_cast<std::uint32_t>(slot);
  return code == kFirstReply ? entries_[slot >> 32].Reply() : pairs_[code - 1].Reply();
}

void TaughtKnowledge::GrowReplySlots() {
  std::vector<std::uint64_t> bigger(std::max<std::size_t>(reply_slots_.size() * 2, 1024), 0);
  const std::size_t mask = bigger.size() - 1;
  for (const std::uint64_t slot : reply_slots_) {
    if (slot == 0) continue;
    std::size_t i = PairHash(static_cast<std::uint32_t>(slot >> 32), ReplyOfSlot(slot)) & mask;
    while (bigger[i] != 0) i = (i + 1) & mask;
    bigger[i] = slot;
  }
  reply_slots_.swap(bigger);
}

// False when the entry has the reply already.
bool TaughtKnowledge::InsertReply(std::uint32_t entry, std::uint32_t code, std::string_view reply) {
  if ((reply_count_ + 1) * 2 > reply_slots_.size()) GrowReplySlots();
  const std::size_t mask = reply_slots_.size() - 1;
  std::size_t i = PairHash(entry, reply) & mask;
  for (; reply_slots_[i] != 0; i = (i + 1) & mask) {
    const std::uint64_t slot = reply_slots_[i];
    if (static_cast<std::uint32_t>(slot >> 32) == entry && ReplyOfSlot(slot) == reply) return false;
  }
  reply_slots_[i] = (static_cast<std::uint64_t>(entry) << 32) | code;
  ++reply_count_;
  return true;
}

std::uint64_t TaughtKnowledge::PhraseHash(std::string_view phrase) {
  const UpperBytes& upper = Upper();
  char key[kLongestTaughtText + 1];
  if (phrase.size() > sizeof key) {
    std::string long_key;
    AppendKey(phrase.data(), phrase.size(), long_key);
    return HashBytes(long_key) >> 32;
  }
  for (std::size_t i = 0; i < phrase.size(); ++i) key[i] = upper(phrase[i]);
  return HashBytes(std::string_view(key, phrase.size())) >> 32;
}

bool TaughtKnowledge::Add(std::string_view key, std::string_view reply) {
  Finish();
  return AddKey(PhraseHash(key), key, true, reply);
}

void TaughtKnowledge::AddPhrase(std::string_view phrase, std::string_view reply) {
  AddPhrase(phrase, reply, PhraseHash(phrase));
}

void TaughtKnowledge::AddPhrase(std::string_view phrase, std::string_view reply,
                                std::uint64_t hash) {
  if (waiting_count_ == kWaiting) {
    const Waiting& first = waiting_[first_waiting_];
    AddKey(first.hash, first.phrase, false, first.reply);
    first_waiting_ = (first_waiting_ + 1) % kWaiting;
    --waiting_count_;
  }
  __builtin_prefetch(&key_slots_[hash & key_mask_]);
  waiting_[(first_waiting_ + waiting_count_) % kWaiting] = {phrase, reply, hash};
  ++waiting_count_;
}

void TaughtKnowledge::Finish() {
  for (; waiting_count_ > 0; --waiting_count_) {
    const Waiting& first = waiting_[first_waiting_];
    AddKey(first.hash, first.phrase, false, first.reply);
    first_waiting_ = (first_waiting_ + 1) % kWaiting;
  }
}

bool TaughtKnowledge::AddKey(std::uint64_t hash, std::string_view phrase, bool copy,
                             std::string_view reply) {
  std::size_t i = hash & key_mask_;
  for (;; i = (i + 1) & key_mask_) {
    const std::uint64_t slot = key_slots_[i];
    if (slot == 0) break;
    if ((slot >> 32) != hash) continue;
    const auto found = static_cast<std::uint32_t>(slot) - 1;
    Entry& entry = entries_[found];
    if (!SameKey({entry.phrase, entry.size}, phrase)) continue;
    // A key taught before: the reply is new to it only once.
    if (entry.more == kNoPair) {
      if (entry.Reply() == reply) {
        ++repeats_;
        return false;
      }
      InsertReply(found, kFirstReply, entry.Reply());
    }
    const auto pair = static_cast<std::uint32_t>(pairs_.size());
    if (!InsertReply(found, pair + 1, reply)) {
      ++repeats_;
      return false;
    }
    pairs_.push_back({reply.data(), static_cast<std::uint32_t>(reply.size()), kNoPair});
    if (entry.more == kNoPair) {
      entry.more = pair;
    } else {
      pairs_[entry.last_more].next = pair;
    }
    entry.last_more = pair;
    return true;
  }
  const auto entry = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({copy ? StoreKey(phrase) : phrase.data(), reply.data(),
                      static_cast<std::uint32_t>(phrase.size()),
                      static_cast<std::uint32_t>(reply.size()), kNoPair, kNoPair});
  key_slots_[i] = (hash << 32) | (entry + 1);
  if (entries_.size() * 2 > key_slots_.size()) GrowKeySlots();
  return true;
}

NewKeyLines MergeIntoLines(LineStore& store, const TaughtKnowledge& taught, MergeResult* result) {
  NewKeyLines added;
  const std::size_t entry_count = taught.entries_.size();
  if (taught.entries_.empty()) return added;
  if (store.Count() == 0) store.Add("");

  // The first line from line 1 on that has each key.
  struct Bound {
    std::uint32_t entry;
    int line;
  };
  std::vector<Bound> bound;
  std::vector<bool> is_bound(entry_count, false);
  for (int i = 1; i < store.Count() && bound.size() < entry_count; ++i) {
    const std::string& line = store.Get(i);
    const std::int32_t caret = CaretIndex(line);
    if (caret < 0) continue;
    const std::uint32_t entry =
        taught.Find(std::string_view(line).substr(0, static_cast<std::size_t>(caret)));
    if (entry == kNoEntry || is_bound[entry]) continue;
    is_bound[entry] = true;
    bound.push_back({entry, i});
  }

  // The replies those lines hold: every text between the caret and a ";" or
  // between two ";".
  std::size_t held_count = 0;
  for (const Bound& b : bound) {
    const std::string& line = store.Get(b.line);
    held_count += static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
  }
  ReplySet held(held_count);
  for (const Bound& b : bound) {
    const std::string_view line = store.Get(b.line);
    std::size_t start = static_cast<std::size_t>(CaretIndex(line)) + 1;
    for (std::size_t end; (end = line.find(';', start)) != std::string_view::npos; start = end + 1) {
      held.Insert(b.entry, line.substr(start, end - start));
    }
  }

  // Each bound key's line gains, in the order taught, the replies it lacks.
  // (changed_lines: the store's numbers until the new lines are placed.)
  std::string gained;
  for (const Bound& b : bound) {
    gained.clear();
    taught.ForEachReply(taught.entries_[b.entry], [&](std::string_view reply) {
      if (held.Contains(b.entry, reply)) {
        ++result->replies_known;
        return;
      }
      gained += reply;
      gained += ';';
      ++result->replies_added;
    });
    if (gained.empty()) continue;
    const std::string& text = store.Get(b.line);
    // A line whose last reply lacks its ";" (written by hand) gets it first,
    // so that the reply is not joined to the new one.
    const bool closed =
        text.back() == ';' || static_cast<std::size_t>(CaretIndex(text)) + 1 == text.size();
    if (!closed) store.AppendTo(b.line, ";");
    store.AppendTo(b.line, gained);
    result->changed_lines.push_back(b.line);
  }
  PlaceNewKeys(store, taught, is_bound, result, added);
  return added;
}

void PlaceNewKeys(const LineStore& store, const TaughtKnowledge& taught,
                  const std::vector<bool>& is_bound, MergeResult* result, NewKeyLines& added) {
  // The most threads of each step below, as many as the process has cores.
  constexpr std::uint32_t kMostPlacingThreads = 16;
  using Entry = TaughtKnowledge::Entry;
  const std::vector<Entry>& entries = taught.entries_;
  const auto entry_count = static_cast<std::uint32_t>(entries.size());
  const int line_count = store.Count();

  // The new keys, in the order taught, as the phrases they are made of.
  std::vector<std::uint32_t> fresh;
  for (std::uint32_t e = 0; e < entry_count; ++e) {
    if (is_bound[e]) continue;
    fresh.push_back(e);
    taught.ForEachReply(entries[e], [&](std::string_view) { ++result->replies_added; });
  }
  result->keys_added = fresh.size();
  const auto fresh_count = static_cast<std::uint32_t>(fresh.size());

  // The lines that answer: a key and at least one reply (the lookup passes
  // over a key without replies).
  std::vector<int> answering;
  std::vector<std::string_view> answering_keys;
  std::size_t longest_answering = 0;
  for (int i = 1; i < line_count; ++i) {
    const std::string_view line = store.Get(i);
    const std::int32_t caret = CaretIndex(line);
    if (caret < 0 || static_cast<std::size_t>(caret) + 1 == line.size()) continue;
    answering.push_back(i);
    answering_keys.push_back(line.substr(0, static_cast<std::size_t>(caret)));
    longest_answering = std::max(longest_answering, answering_keys.back().size());
  }

  // Below the last line whose key holds it (for now in before[f]). Only
  // some of the new keys can be held: none longer than the longest key,
  // and none with a piece of text that no key has (its first, middle and
  // last eight bytes are looked up among those of the keys).
  std::vector<int> before(fresh_count, 0);
  {
    const PiecesOfKeys pieces(answering_keys);
    std::vector<std::string_view> holdable;
    std::vector<std::uint32_t> holdable_key;  // the new key of each
    for (std::uint32_t f = 0; f < fresh_count; ++f) {
      const Entry& entry = entries[fresh[f]];
      const std::string_view phrase(entry.phrase, entry.size);
      if (entry.size > longest_answering || !pieces.MayHold(phrase)) continue;
      holdable.push_back(phrase);
      holdable_key.push_back(f);
    }
    const HeldKeyIndex index(holdable, true);
    // The lines are gone through in parts, on several threads, and what
    // each part found is set in order of the lines: the last holder stays.
    constexpr std::size_t kOldLinesInAPart = 4096;
    const std::size_t parts = (answering.size() + kOldLinesInAPart - 1) / kOldLinesInAPart;
    const std::size_t threads = std::min<std::size_t>(TeachingThreads(), kMostPlacingThreads);
    OrderedWork<std::vector<std::pair<std::uint32_t, int>>> holding(
        parts, threads, 2 * threads, [&](std::size_t part) {
          HeldKeyIndex::Search search(index);
          std::vector<std::pair<std::uint32_t, int>> holders;  // a new key, a line that holds it
          const std::size_t end = std::min(answering.size(), (part + 1) * kOldLinesInAPart);
          for (std::size_t a = part * kOldLinesInAPart; a < end; ++a) {
            for (const std::uint32_t h : search.Held(answering_keys[a])) {
              holders.emplace_back(holdable_key[h], answering[a]);
            }
          }
          return holders;
        });
    for (std::size_t part = 0; part < parts; ++part) {
      for (const auto& [key, line] : holding.Take()) before[key] = line;
    }
  }
  // ...and above the first line below it whose key it holds. A line above
  // it whose key it holds hides it.
  const HeldKeyIndex answering_index(answering_keys);
  // The new keys that an old line hides, with the first such line, in the
  // order of the new keys.
  struct HiddenKey {
    std::uint32_t key;
    int by;
  };
  // Whether another new key may hide it (see below).
  std::vector<bool> ask_new_keys(fresh_count, false);
  const auto place = [&](std::uint32_t from, std::uint32_t to, std::vector<HiddenKey>& hidden_keys) {
    HeldKeyIndex::Search search(answering_index);
    std::string key;
    for (std::uint32_t f = from; f < to; ++f) {
      key.clear();
      AppendKey(entries[fresh[f]].phrase, entries[fresh[f]].size, key);
      const int lowest_holder = before[f];
      int place_before = line_count;
      int hidden_by = kNotHidden;
      for (const std::uint32_t a : search.Held(key)) {
        const int line = answering[a];
        if (line > lowest_holder) {
          place_before = std::min(place_before, line);
        } else {
          hidden_by = std::min(hidden_by, line);
        }
      }
      before[f] = place_before;
      if (hidden_by != kNotHidden) hidden_keys.push_back({f, hidden_by});
      ask_new_keys[f] = search.PassedOver() || hidden_by != kNotHidden;
    }
  };
  // Threads, each with a part of the keys; vector<bool> packs 64 to a
  // word, so the parts split at one.
  constexpr std::uint32_t kKeysForAThread = 1024;
  const std::uint32_t threads = std::clamp<std::uint32_t>(
      std::min(static_cast<std::uint32_t>(TeachingThreads()), fresh_count / kKeysForAThread), 1,
      kMostPlacingThreads);
  const std::uint32_t part = ((fresh_count + threads - 1) / threads + 63) / 64 * 64;
  std::vector<std::vector<HiddenKey>> hidden(threads);
  std::vector<std::future<void>> others;
  for (std::uint32_t t = 1; t < threads; ++t) {
    others.push_back(std::async(std::launch::async, place, std::min(fresh_count, t * part),
                                std::min(fresh_count, (t + 1) * part), std::ref(hidden[t])));
  }
  place(0, std::min(fresh_count, part), hidden[0]);
  for (std::future<void>& other : others) other.get();
  for (std::uint32_t t = 1; t < threads; ++t) {
    hidden[0].insert(hidden[0].end(), hidden[t].begin(), hidden[t].end());
    hidden[t] = {};
  }

  // Their order: by the line they go before, then longest first, then in
  // the order taught (two counting sorts, each keeping the order before).
  added.entries.resize(fresh_count);
  added.before.resize(fresh_count);
  // rank[entry]: the place of a new key among the new lines.
  std::vector<std::uint32_t> rank(entry_count, UINT32_MAX);
  {
    std::size_t longest = 0;
    for (const std::uint32_t e : fresh) longest = std::max<std::size_t>(longest, entries[e].size);
    std::vector<std::uint32_t> by_length(fresh_count);
    std::vector<std::uint32_t> start_of(longest + 2, 0);
    for (const std::uint32_t e : fresh) ++start_of[longest - entries[e].size + 1];
    for (std::size_t s = 1; s < start_of.size(); ++s) start_of[s] += start_of[s - 1];
    for (std::uint32_t f = 0; f < fresh_count; ++f) {
      by_length[start_of[longest - entries[fresh[f]].size]++] = f;
    }
    start_of.assign(static_cast<std::size_t>(line_count) + 2, 0);
    for (const int line : before) ++start_of[static_cast<std::size_t>(line) + 1];
    for (std::size_t s = 1; s < start_of.size(); ++s) start_of[s] += start_of[s - 1];
    for (const std::uint32_t f : by_length) {
      const std::uint32_t k = start_of[static_cast<std::size_t>(before[f])]++;
      added.entries[k] = fresh[f];
      added.before[k] = before[f];
      rank[fresh[f]] = k;
    }
  }
  before = {};

  // The merged file's numbers: a line of the store moves down by the new
  // lines before it; a new line has the new lines before its own and the
  // store's lines before the one it goes before above it.
  const auto merged_number = [&](int line) {
    return line + static_cast<int>(std::upper_bound(added.before.begin(), added.before.end(), line) -
                                   added.before.begin());
  };
  const auto new_number = [&](std::uint32_t e) {
    return added.before[rank[e]] + static_cast<int>(rank[e]);
  };

  // A new key may also be hidden by another new key above it, one that it
  // holds. Not when it is not hidden by an old line and holds, where the
  // scanner finds them, all the old keys that stand in it: then a new key
  // that it holds went before no earlier line than it did, and shorter
  // keys go after longer ones. But the scanner passes over some places, so
  // that holding is not always passed on from a key to a longer one: for
  // those few, every piece of the key is looked up among the new keys.
  // The keys are gone through in parts, on several threads; the hidden
  // ones of each part come in order of the new keys, as the parts do.
  constexpr std::uint32_t kKeysInAPart = 4096;
  const auto hidden_in = [&](std::size_t part) {
    std::vector<MergeResult::Hidden> found;
    const auto from = static_cast<std::uint32_t>(part * kKeysInAPart);
    const std::uint32_t to = std::min(fresh_count, from + kKeysInAPart);
    std::size_t next_hidden = static_cast<std::size_t>(
        std::lower_bound(hidden[0].begin(), hidden[0].end(), from,
                         [](const HiddenKey& h, std::uint32_t f) { return h.key < f; }) -
        hidden[0].begin());
    std::string key;
    for (std::uint32_t f = from; f < to; ++f) {
      const std::uint32_t e = fresh[f];
      int by = kNotHidden;
      if (next_hidden < hidden[0].size() && hidden[0][next_hidden].key == f) {
        by = merged_number(hidden[0][next_hidden++].by);
      }
      if (ask_new_keys[f]) {
        key.clear();
        AppendKey(entries[e].phrase, entries[e].size, key);
        for (std::size_t start = 0; start < key.size(); ++start) {
          for (std::size_t length = 1; start + length <= key.size() && length < key.size(); ++length) {
            const std::uint32_t other = taught.Find(std::string_view(key).substr(start, length));
            if (other == kNoEntry || rank[other] == UINT32_MAX || rank[other] > rank[e]) continue;
            if (ScanInput(key, std::string_view(key).substr(start, length))) {
              by = std::min(by, new_number(other));
            }
          }
        }
      }
      if (by != kNotHidden) found.push_back({new_number(e), by});
    }
    return found;
  };
  const std::size_t key_parts = (fresh_count + kKeysInAPart - 1) / kKeysInAPart;
  const std::size_t hiding_threads = std::min<std::size_t>(TeachingThreads(), kMostPlacingThreads);
  OrderedWork<std::vector<MergeResult::Hidden>> hiding(key_parts, hiding_threads, 2 * hiding_threads,
                                                       hidden_in);
  for (std::size_t part = 0; part < key_parts; ++part) {
    const std::vector<MergeResult::Hidden> found = hiding.Take();
    result->hidden.insert(result->hidden.end(), found.begin(), found.end());
  }

  // An old line that gained replies stays where it is, hidden or not.
  HeldKeyIndex::Search old_search(answering_index);
  for (int& line : result->changed_lines) {
    const std::string_view text = store.Get(line);
    int by = kNotHidden;
    for (const std::uint32_t a :
         old_search.Held(text.substr(0, static_cast<std::size_t>(CaretIndex(text))))) {
      if (answering[a] < line) by = std::min(by, answering[a]);
    }
    line = merged_number(line);
    if (by != kNotHidden) result->hidden.push_back({line, merged_number(by)});
  }
  // Both lists are in order of line: the old lines moved down in theirs.
  const std::size_t old_lines = result->changed_lines.size();
  for (std::uint32_t k = 0; k < fresh_count; ++k) {
    result->changed_lines.push_back(added.before[k] + static_cast<int>(k));
  }
  std::inplace_merge(result->changed_lines.begin(),
                     result->changed_lines.begin() + static_cast<std::ptrdiff_t>(old_lines),
                     result->changed_lines.end());
  std::sort(result->hidden.begin(), result->hidden.end(),
            [](const MergeResult::Hidden& a, const MergeResult::Hidden& b) { return a.line < b.line; });
}

namespace {

// A place in the merged file: before the new lines from `key` on that go
// before the store's line `line` (the store's count: the end).
struct MergedPlace {
  int line;
  std::size_t key;
  bool operator==(const MergedPlace&) const = default;
};

// Lines of the merged file, one after another, and where each ends.
struct MergedPart {
  std::string bytes;
  std::vector<std::size_t> ends;
};

// The merged file's lines in a part, and the most threads that gather them
// while the caller's thread writes them.
constexpr std::size_t kLinesInAPart = 8192;
constexpr std::size_t kMostGatheringThreads = 8;

}  // namespace

void WriteMergedLines(const LineStore& store, const TaughtKnowledge& taught,
                      const NewKeyLines& lines, LineSink& sink) {
  const std::vector<std::uint32_t>& order = lines.entries;
  const int count = store.Count();
  // Steps from one place to the next, giving the line in between to line:
  // a new line while one goes before the store's line, else that line.
  const auto step = [&](MergedPlace& at, auto&& line) {
    if (at.key < order.size() && lines.before[at.key] == at.line) {
      line(at, true);
      ++at.key;
    } else {
      if (at.line < count) line(at, false);
      ++at.line;
    }
  };
  const MergedPlace end{count, order.size()};
  // The places where parts begin, every kLinesInAPart lines.
  std::vector<MergedPlace> starts;
  std::size_t in_part = 0;
  for (MergedPlace at{0, 0}; at != end; step(at, [&](const MergedPlace& from, bool) {
         if (in_part++ % kLinesInAPart == 0) starts.push_back(from);
       })) {
  }
  starts.push_back(end);

  // The new lines go longest key first, so their keys and replies are read
  // out of the order they were stored in, each from memory the cache does
  // not hold; they are asked for some lines ahead, in two steps (the entry,
  // then its key and first reply), so that many wait at once.
  constexpr std::size_t kAhead = 64;
  const auto gather = [&](std::size_t p) {
    MergedPart part;
    const std::size_t last_key = starts[p + 1].key;
    for (MergedPlace at = starts[p]; at != starts[p + 1];) {
      step(at, [&](const MergedPlace& from, bool is_new) {
        if (!is_new) {
          part.bytes += store.Get(from.line);
          part.ends.push_back(part.bytes.size());
          return;
        }
        const std::size_t k = from.key;
        if (k + kAhead < last_key) __builtin_prefetch(&taught.entries_[order[k + kAhead]]);
        if (k + kAhead / 2 < last_key) {
          const TaughtKnowledge::Entry& ahead = taught.entries_[order[k + kAhead / 2]];
          __builtin_prefetch(ahead.phrase);
          __builtin_prefetch(ahead.reply);
        }
        const TaughtKnowledge::Entry& entry = taught.entries_[order[k]];
        AppendKey(entry.phrase, entry.size, part.bytes);
        part.bytes += '^';
        taught.ForEachReply(entry, [&](std::string_view reply) {
          part.bytes += reply;
          part.bytes += ';';
        });
        part.ends.push_back(part.bytes.size());
      });
    }
    return part;
  };
  // The parts are gathered on threads of their own, some ahead of the one
  // the caller's thread gives to the sink, in order.
  const std::size_t threads = std::min(TeachingThreads(), kMostGatheringThreads);
  const std::size_t parts = starts.size() - 1;
  OrderedWork<MergedPart> gathered(parts, threads, 2 * threads, gather);
  for (std::size_t p = 0; p < parts; ++p) {
    const MergedPart part = gathered.Take();
    std::size_t begin = 0;
    for (const std::size_t line_end : part.ends) {
      sink.Line(std::string_view(part.bytes).substr(begin, line_end - begin));
      begin = line_end;
    }
  }
}

MergeResult MergeInto(LineStore& store, const TaughtKnowledge& taught) {
  MergeResult result;
  const NewKeyLines added = MergeIntoLines(store, taught, &result);
  if (added.entries.empty()) return result;
  LineCollector merged;
  WriteMergedLines(store, taught, added, merged);
  store.Clear();
  for (const std::string& line : merged.lines) store.Add(line);
  return result;
}

}  // namespace besedka::knowledge
