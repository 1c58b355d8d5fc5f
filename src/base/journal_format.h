// The journal of learning turns as bytes: what a turn changed in the lines of
// the phrase base files, one entry a turn, each entry with its length and a
// checksum, so that an entry cut short by a crash is told from a whole one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/content_digest.h"

namespace besedka {

// One change to the lines of a file, as the line store makes it: a line
// added after the last one, line `index` removed, or line `index` removed
// and added again after the last one with text after it (a reply recorded
// under a key: the journal holds the reply, not the whole line).
struct LineChange {
  enum class Kind : std::uint8_t { kAdd = 1, kDelete = 2, kMoveToEnd = 3, kWhole = 4 };
  Kind kind = Kind::kAdd;
  std::uint32_t index = 0;  // kDelete and kMoveToEnd
  std::string text;         // kAdd: the line; kMoveToEnd: what the line gains;
                            // no CR or LF in either; kWhole: the whole
                            // content of a file that is not lines (the
                            // service's state), in place of what it held
  friend bool operator==(const LineChange&, const LineChange&) = default;
};

// The changes an entry makes to one file, and the content of the file they
// apply to: the file as it was on disk when the first of them was made.
struct FileChanges {
  std::string name;  // as the program spells it: "Base\Words.Dat"
  ContentDigest base;
  std::vector<LineChange> changes;
  friend bool operator==(const FileChanges&, const FileChanges&) = default;
};

// What one turn changed, file by file.
using JournalEntry = std::vector<FileChanges>;

// The first bytes of every journal, followed by its generation: 8 bytes,
// little-endian, drawn when the journal is made, so that a journal made
// after another was folded away is never read as the old one grown (the
// system may give the new file the old one's identity).
inline constexpr std::string_view kJournalMagic = "besedka journal 1\n";
inline constexpr std::size_t kJournalHeaderSize = kJournalMagic.size() + 8;

// The header of a new journal of the generation.
std::string EncodeJournalHeader(std::uint64_t generation);

// The entry's bytes: its payload's length (4 bytes) and XXH3-64 checksum (8
// bytes), little-endian, then the payload.
std::string EncodeJournalEntry(const JournalEntry& entry);

// How the bytes read ended.
enum class JournalEnd {
  kWhole,  // after a whole entry (or the header), or with no bytes at all
  kTorn,   // with an entry cut short, or a last entry whose checksum fails:
           // what a crash during an append leaves; dropped
  kBad,    // with an entry whose checksum or form fails and more bytes after
           // it, or a header that is not the journal's: nothing from there
           // on can be trusted
};

struct DecodedJournal {
  std::vector<JournalEntry> entries;
  // Offset, counted from the start of the file, just after the last whole
  // entry (or the header): where the next entry belongs.
  std::uint64_t whole_end = 0;
  JournalEnd end = JournalEnd::kWhole;
  // Read from the header, when the bytes began with a whole one.
  std::uint64_t generation = 0;
};

// The generation of the header at the start of bytes; false when they do
// not begin with a whole header.
bool DecodeJournalHeader(std::string_view bytes, std::uint64_t* generation);

// Decodes the bytes of a journal that start at offset `from` of its file:
// from 0, the header comes first. Stops at the first entry that is not
// whole.
DecodedJournal DecodeJournal(std::string_view bytes, std::uint64_t from);

class LineStore;

// Makes the changes to the store's lines, in order; a removal or move
// outside the lines changes nothing, as the line store's removal does.
void ApplyLineChanges(LineStore& store, const std::vector<LineChange>& changes);

}  // namespace besedka
