// A chat export packed as a .zip archive (the iPhone's export, and
// Android's when asked for one): the chat's text read straight out of the
// archive as it inflates. Nothing of the archive is ever written anywhere,
// so the names of its entries are only compared, never used as paths.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace besedka::knowledge {

// Whether bytes start a zip archive: a local file header, or the end
// record of an empty archive.
bool IsZipArchive(std::string_view head);

// The limits a hostile archive meets: the chat's text may inflate to at
// most kMostInflatedPerByte bytes for each byte it takes in the archive
// (deflate itself gives at most 1032), and never past the size the
// archive's directory gives it. The directory is read one entry at a time.
inline constexpr std::uint64_t kMostInflatedPerByte = 1100;
// The most entries a directory may hold (a ZIP64 one could claim billions).
inline constexpr std::uint64_t kMostEntries = 1'000'000;

struct ArchiveEntry;

class ArchivedChat {
 public:
  // When the stream is a zip archive and can seek, the chat text in it;
  // else nullptr, the stream left where it was. Throws SourceError for an
  // archive that is damaged, encrypted, split over several files, beyond
  // the limits above, or holds no chat text. The chat's text is the entry "_chat.txt" (in any
  // folder), or else the one entry whose name ends in ".txt".
  static std::unique_ptr<ArchivedChat> OpenIfArchive(std::istream& archive);

  ~ArchivedChat();
  ArchivedChat(const ArchivedChat&) = delete;
  ArchivedChat& operator=(const ArchivedChat&) = delete;

  // The chat's text, inflated as it is read. When the archive turns out
  // damaged on the way, the stream fails (badbit) and Fault says why.
  std::istream& Text() { return text_; }
  std::uint64_t Size() const { return size_; }
  const std::string& Fault() const { return fault_; }

 private:
  class Inflater;

  ArchivedChat(std::istream& archive, const ArchiveEntry& entry);

  std::string fault_;
  std::uint64_t size_ = 0;
  std::unique_ptr<Inflater> inflater_;
  std::istream text_;
};

}  // namespace besedka::knowledge
