// Saving a file only when it is still what was loaded: the step that keeps a
// correction made by hand from overwriting what the program learned
// meanwhile.
#pragma once

#include <string_view>

#include "base/content_digest.h"

namespace besedka {

class FileSystem;
class LineStore;

struct SaveIfUnchangedResult {
  // False when the file changed since it was loaded, or could not be read
  // to tell: nothing was written.
  bool saved = false;
  // When saved, the digest of the content written, to tell the next change.
  ContentDigest digest;
};

// Under the phrase base lock, reads the file named name and, only when its
// content still has the digest loaded (taken while it was loaded, with a
// DigestSink given to LoadFromFile), replaces it with the lines of store as
// store.SaveToFile does: Windows-1251 Rich Text, durably. The running
// program holds the lock through each turn, from loading a file to saving
// it, so under the lock the file is seen between turns. Throws the store's
// StoreError when the save fails; the file then keeps what it held.
SaveIfUnchangedResult SaveIfUnchanged(FileSystem& files, LineStore& store,
                                      std::string_view name, const ContentDigest& loaded);

}  // namespace besedka
