// Encoding and decoding the journal's entries.
#include "base/journal_format.h"

// Compiled in from the header, as the content digest is.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>

#include "base/line_store.h"

namespace besedka {
namespace {

constexpr std::size_t kEntryHeader = 4 + 8;

bool OnlyZeros(std::string_view bytes) {
  return bytes.find_first_not_of('\0') == std::string_view::npos;
}

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size(), 4);
  out.append(text);
}

// Reads the payload's fields in order; any read past its end fails it.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(int bytes, std::uint64_t* value) {
    if (bytes_.size() - at_ < static_cast<std::size_t>(bytes)) return false;
    *value = 0;
    for (int i = 0; i < bytes; ++i) {
      *value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    }
    at_ += static_cast<std::size_t>(bytes);
    return true;
  }
  bool Text(std::string* text) {
    std::uint64_t size = 0;
    if (!Number(4, &size) || bytes_.size() - at_ < size) return false;
    text->assign(bytes_.substr(at_, size));
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::uint64_t Checksum(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

bool DecodePayload(std::string_view payload, JournalEntry* entry) {
  PayloadReader reader(payload);
  std::uint64_t files = 0;
  if (!reader.Number(4, &files)) return false;
  for (std::uint64_t f = 0; f < files; ++f) {
    FileChanges file;
    std::uint64_t count = 0;
    if (!reader.Text(&file.name) || !reader.Number(8, &file.base.length) ||
        !reader.Number(8, &file.base.low) || !reader.Number(8, &file.base.high) ||
        !reader.Number(4, &count)) {
      return false;
    }
    for (std::uint64_t c = 0; c < count; ++c) {
      LineChange change;
      std::uint64_t kind = 0;
      if (!reader.Number(1, &kind)) return false;
      if (kind == static_cast<std::uint64_t>(LineChange::Kind::kAdd) ||
          kind == static_cast<std::uint64_t>(LineChange::Kind::kWhole)) {
        change.kind = static_cast<LineChange::Kind>(kind);
        if (!reader.Text(&change.text)) return false;
      } else if (kind == static_cast<std::uint64_t>(LineChange::Kind::kDelete) ||
                 kind == static_cast<std::uint64_t>(LineChange::Kind::kMoveToEnd)) {
        std::uint64_t index = 0;
        change.kind = static_cast<LineChange::Kind>(kind);
        if (!reader.Number(4, &index)) return false;
        change.index = static_cast<std::uint32_t>(index);
        if (change.kind == LineChange::Kind::kMoveToEnd && !reader.Text(&change.text)) {
          return false;
        }
      } else {
        return false;
      }
      file.changes.push_back(std::move(change));
    }
    entry->push_back(std::move(file));
  }
  return reader.AtEnd();
}

}  // namespace

std::string EncodeJournalHeader(std::uint64_t generation) {
  std::string bytes(kJournalMagic);
  PutNumber(bytes, generation, 8);
  return bytes;
}

bool DecodeJournalHeader(std::string_view bytes, std::uint64_t* generation) {
  if (bytes.size() < kJournalHeaderSize || bytes.substr(0, kJournalMagic.size()) != kJournalMagic) {
    return false;
  }
  PayloadReader reader(bytes.substr(kJournalMagic.size(), 8));
  return reader.Number(8, generation);
}

std::string EncodeJournalEntry(const JournalEntry& entry) {
  std::string payload;
  PutNumber(payload, entry.size(), 4);
  for (const FileChanges& file : entry) {
    PutText(payload, file.name);
    PutNumber(payload, file.base.length, 8);
    PutNumber(payload, file.base.low, 8);
    PutNumber(payload, file.base.high, 8);
    PutNumber(payload, file.changes.size(), 4);
    for (const LineChange& change : file.changes) {
      PutNumber(payload, static_cast<std::uint64_t>(change.kind), 1);
      if (change.kind == LineChange::Kind::kAdd || change.kind == LineChange::Kind::kWhole) {
        PutText(payload, change.text);
      } else {
        PutNumber(payload, change.index, 4);
        if (change.kind == LineChange::Kind::kMoveToEnd) PutText(payload, change.text);
      }
    }
  }
  std::string bytes;
  bytes.reserve(kEntryHeader + payload.size());
  PutNumber(bytes, payload.size(), 4);
  PutNumber(bytes, Checksum(payload), 8);
  bytes.append(payload);
  return bytes;
}

DecodedJournal DecodeJournal(std::string_view bytes, std::uint64_t from) {
  DecodedJournal decoded;
  decoded.whole_end = from;
  std::size_t at = 0;
  if (from == 0 && !bytes.empty()) {
    const std::size_t header = std::min(bytes.size(), kJournalMagic.size());
    if (OnlyZeros(bytes)) {
      decoded.end = JournalEnd::kTorn;
      return decoded;
    }
    if (bytes.substr(0, header) != kJournalMagic.substr(0, header)) {
      decoded.end = JournalEnd::kBad;
      return decoded;
    }
    if (!DecodeJournalHeader(bytes, &decoded.generation)) {
      decoded.end = JournalEnd::kTorn;
      return decoded;
    }
    at = kJournalHeaderSize;
    decoded.whole_end = at;
  }
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    if (left < kEntryHeader) {
      decoded.end = JournalEnd::kTorn;
      return decoded;
    }
    PayloadReader header(bytes.substr(at, kEntryHeader));
    std::uint64_t length = 0;
    std::uint64_t checksum = 0;
    header.Number(4, &length);
    header.Number(8, &checksum);
    if (length > left - kEntryHeader) {
      // Runs past the end: nothing follows it, so it is the append a crash
      // cut short, whatever its length says.
      decoded.end = JournalEnd::kTorn;
      return decoded;
    }
    const std::string_view payload = bytes.substr(at + kEntryHeader, length);
    const bool last = at + kEntryHeader + length == bytes.size();
    JournalEntry entry;
    if (Checksum(payload) != checksum || !DecodePayload(payload, &entry)) {
      // A crash can leave the file's new length on disk before its bytes,
      // which then read as zeros to the end.
      decoded.end = last || OnlyZeros(bytes.substr(at)) ? JournalEnd::kTorn : JournalEnd::kBad;
      return decoded;
    }
    decoded.entries.push_back(std::move(entry));
    at += kEntryHeader + length;
    decoded.whole_end = from + at;
  }
  return decoded;
}

void ApplyLineChanges(LineStore& store, const std::vector<LineChange>& changes) {
  for (const LineChange& change : changes) {
    const int i = static_cast<int>(change.index);
    if (change.kind == LineChange::Kind::kAdd) {
      store.Add(change.text);
    } else if (change.kind == LineChange::Kind::kMoveToEnd) {
      if (i >= store.Count()) continue;
      const std::string moved = store.Get(i) + change.text;
      store.Delete(i);
      store.Add(moved);
    } else {
      store.Delete(i);
    }
  }
}

}  // namespace besedka
