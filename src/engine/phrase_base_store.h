// The working line stores of the dialogue: line stores over the phrase base
// that parse a file's content only when it differs from the lines they hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_store.h"
#include "base/content_digest.h"

namespace besedka {

class FileSystem;

// A LineStore whose loads skip the parse when they can: every LoadFromFile
// reads the whole file afresh, as always, and when its bytes are those of the
// file the store last loaded or saved under that name (same length, same
// 128-bit digest), and the store has not been changed since, the lines it
// holds are exactly what the parse would give, so they stay. A turn reloads
// the knowledge file right after saving it; this makes those reloads cost a
// read instead of a parse, and no copy of the file is kept. A file found
// changed is read a second time, and parsed as it arrives. Failures are the
// line store's own, with its messages: a failed load leaves the lines as they
// were.
class PhraseBaseStore {
 public:
  explicit PhraseBaseStore(FileSystem& files);
  PhraseBaseStore(const PhraseBaseStore&) = delete;
  PhraseBaseStore& operator=(const PhraseBaseStore&) = delete;

  void LoadFromFile(std::string_view name);
  void SaveToFile(std::string_view name);

  int Count() const { return store_.Count(); }
  const std::string& Get(int i) const { return store_.Get(i); }
  void Add(std::string_view text);
  void Delete(int i);
  const std::vector<std::string>& Lines() const { return store_.Lines(); }
  // Files found cut that saves kept as they were (LineStore::TakeKeptCopies).
  std::vector<KeptCopy> TakeKeptCopies() { return store_.TakeKeptCopies(); }

  // The line store itself, for a caller that changes it directly (the log
  // block); the store stops trusting its lines from then on.
  LineStore& Raw();

 private:
  FileSystem& files_;
  LineStore store_;
  // The file whose content store_ holds, and that content's digest;
  // meaningful only while pristine_.
  std::string source_name_;
  ContentDigest source_digest_;
  bool pristine_ = false;
};

}  // namespace besedka
