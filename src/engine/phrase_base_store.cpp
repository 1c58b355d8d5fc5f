// Loads that reuse the lines already held when the file has not changed.
#include "engine/phrase_base_store.h"

#include <cstring>
#include <utility>

#include "base/file_names.h"

namespace besedka {

PhraseBaseStore::PhraseBaseStore(FileSystem& files)
    : files_(files), held_(files), aside_(files) {}

bool PhraseBaseStore::StillTheFile(Held& held, std::string_view name, const FileStamp& stamp) {
  // The program spells one file several ways ("Base\Words.dat",
  // "Base\Words.Dat").
  if (!held.pristine || !SameFileName(name, held.name)) return false;
  if (stamp == held.stamp && held.stamp.settled) return true;
  DigestSink digest;
  const ReadStatus status = files_.ReadFileInPieces(name, digest);
  if (status != ReadStatus::kOk) throw LoadError(status, name);
  if (digest.Digest() != held.digest) return false;
  held.stamp = stamp;
  return true;
}

void PhraseBaseStore::LoadFromFile(std::string_view name) {
  // Stamps are taken before the read: a file written after the stamp shows
  // a new stamp next time, whatever this read saw.
  const FileStamp stamp = files_.StampOf(name);
  const bool held_this_file = held_.pristine && SameFileName(name, held_.name);
  if (StillTheFile(held_, name, stamp)) return;
  // Found changed: the lines are no longer the file's.
  if (held_this_file) held_.pristine = false;
  if (StillTheFile(aside_, name, stamp)) {
    std::swap(held_, aside_);
    // Lines changed since their file was loaded are no file's: let them go.
    if (!aside_.pristine) aside_ = Held(files_);
    return;
  }
  // Only the file the store holds can be unchanged; any other is parsed
  // straight away, in one read. The digest is taken of the bytes parsed,
  // whatever the file holds by now.
  LineStore loaded(&files_);
  DigestSink digest;
  loaded.LoadFromFile(name, &digest);
  // Kept aside only for a short file loaded over a long one (a short list
  // over the knowledge file): two of like size (the generic lists) would
  // hold twice the memory.
  if (held_.pristine && stamp.known && stamp.size * kAsideShare <= held_.digest.length) {
    std::swap(held_, aside_);
  }
  held_.store = std::move(loaded);
  held_.name.assign(name);
  held_.digest = digest.Digest();
  held_.stamp = stamp;
  held_.pristine = true;
  held_.keys_valid = false;
  held_.searches_before_index = kSearchesBeforeIndex;
  // What was aside of this file, found changed above, is no longer it.
  if (aside_.pristine && SameFileName(name, aside_.name)) aside_ = Held(files_);
}

void PhraseBaseStore::SaveToFile(std::string_view name) {
  DigestSink digest;
  held_.store.SaveToFile(name, &digest);
  // The file now holds the lines as Rich Text, which reads back as the same
  // lines for any text without CR or LF; a line holding either is read back
  // otherwise, so then the next load parses.
  for (const std::string& line : held_.store.Lines()) {
    if (std::memchr(line.data(), '\r', line.size()) != nullptr ||
        std::memchr(line.data(), '\n', line.size()) != nullptr) {
      held_.pristine = false;
      return;
    }
  }
  held_.name.assign(name);
  held_.digest = digest.Digest();
  // Taken right after the rename, of the new file that only this store has
  // written, so trusted as settled: a same-size write by another program
  // would go unseen only if it came within the same tick of the clock as
  // the rename.
  held_.stamp = files_.StampOf(name);
  held_.stamp.settled = true;
  held_.pristine = true;
}

void PhraseBaseStore::Add(std::string_view text) {
  held_.pristine = false;
  const int first_new = held_.store.Count();
  held_.store.Add(text);
  if (!held_.keys_valid) return;
  for (int i = first_new; i < held_.store.Count(); ++i) held_.keys.Appended(held_.store.Get(i));
  if (held_.keys.Crowded()) held_.keys_valid = false;
}

void PhraseBaseStore::Delete(int i) {
  held_.pristine = false;
  if (held_.keys_valid) held_.keys.Erasing(i, held_.store.Get(i));
  held_.store.Delete(i);
}

LineStore& PhraseBaseStore::Raw() {
  held_.pristine = false;
  held_.keys_valid = false;
  return held_.store;
}

const KeyIndex* PhraseBaseStore::Keys() {
  if (!held_.keys_valid && held_.searches_before_index > 0) {
    --held_.searches_before_index;
    return nullptr;
  }
  return &MakeKeys();
}

const KeyIndex& PhraseBaseStore::MakeKeys() {
  if (!held_.keys_valid) {
    held_.keys.Rebuild(held_.store.Lines());
    held_.keys_valid = true;
  }
  return held_.keys;
}

}  // namespace besedka
