// The check and the save, both under one hold of the base lock.
#include "base/save_if_unchanged.h"

#include <memory>

#include "base/file_system.h"
#include "base/line_store.h"

namespace besedka {

SaveIfUnchangedResult SaveIfUnchanged(FileSystem& files, LineStore& store,
                                      std::string_view name, const ContentDigest& loaded) {
  const std::unique_ptr<BaseLock> lock = files.LockBase();
  DigestSink on_disk;
  if (files.ReadFileInPieces(name, on_disk) != ReadStatus::kOk || on_disk.Digest() != loaded) {
    return {};
  }
  DigestSink written;
  store.SaveToFile(name, &written);
  return {true, written.Digest()};
}

}  // namespace besedka
