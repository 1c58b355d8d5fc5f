// Loads that reuse the lines already held when the file has not changed.
#include "engine/phrase_base_store.h"

#include <cstring>

#include "base/file_names.h"
#include "base/file_system.h"

namespace besedka {
PhraseBaseStore::PhraseBaseStore(FileSystem& files) : files_(files), store_(&files) {}

void PhraseBaseStore::LoadFromFile(std::string_view name) {
  // Only the file the store holds can be unchanged; any other is parsed
  // straight away, in one read.
  // The program spells one file several ways ("Base\Words.dat",
  // "Base\Words.Dat").
  // Stamps are taken before the read: a file written after the stamp shows
  // a new stamp next time, whatever this read saw.
  const FileStamp stamp = files_.StampOf(name);
  if (pristine_ && SameFileName(name, source_name_)) {
    if (stamp == source_stamp_ && source_stamp_.settled) return;
    DigestSink digest;
    const ReadStatus status = files_.ReadFileInPieces(name, digest);
    if (status != ReadStatus::kOk) throw LoadError(status, name);
    if (digest.Digest() == source_digest_) {
      source_stamp_ = stamp;
      return;
    }
  }
  // The digest is taken of the bytes parsed, whatever the file holds by now.
  DigestSink digest;
  store_.LoadFromFile(name, &digest);
  keys_valid_ = false;
  source_name_.assign(name);
  source_digest_ = digest.Digest();
  source_stamp_ = stamp;
  pristine_ = true;
}

void PhraseBaseStore::SaveToFile(std::string_view name) {
  DigestSink digest;
  store_.SaveToFile(name, &digest);
  // The file now holds the lines as Rich Text, which reads back as the same
  // lines for any text without CR or LF; a line holding either is read back
  // otherwise, so then the next load parses.
  for (const std::string& line : store_.Lines()) {
    if (std::memchr(line.data(), '\r', line.size()) != nullptr ||
        std::memchr(line.data(), '\n', line.size()) != nullptr) {
      pristine_ = false;
      return;
    }
  }
  source_name_.assign(name);
  source_digest_ = digest.Digest();
  // Taken after the rename; unsettled, so the next load reads once more.
  source_stamp_ = files_.StampOf(name);
  pristine_ = true;
}

void PhraseBaseStore::Add(std::string_view text) {
  pristine_ = false;
  const int first_new = store_.Count();
  store_.Add(text);
  if (!keys_valid_) return;
  for (int i = first_new; i < store_.Count(); ++i) keys_.Appended(store_.Get(i));
  if (keys_.Crowded()) keys_valid_ = false;
}

void PhraseBaseStore::Delete(int i) {
  pristine_ = false;
  if (keys_valid_) keys_.Erasing(i, store_.Get(i));
  store_.Delete(i);
}

LineStore& PhraseBaseStore::Raw() {
  pristine_ = false;
  keys_valid_ = false;
  return store_;
}

const KeyIndex& PhraseBaseStore::Keys() {
  if (!keys_valid_) {
    keys_.Rebuild(store_.Lines());
    keys_valid_ = true;
  }
  return keys_;
}

}  // namespace besedka
