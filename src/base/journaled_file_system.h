// The phrase base with a journal of learning turns: a turn appends what it
// changed in the lines of the base files to one file, with one sync, in
// place of rewriting every file it changed; the journal is folded into the
// files, each rewritten durably, and then removed, when that is cheap. Every
// reader sees the files as they would be with the journal folded.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/content_digest.h"
#include "base/damaged_copy.h"
#include "base/file_system.h"
#include "base/journal_format.h"

namespace besedka {

// The journal, beside the lock in the folder Base.
inline constexpr std::string_view kJournalFile = "Base\\.besedka.journal";

// What a fold did.
struct FoldOutcome {
  bool folded = false;  // a journal was there, and is gone now
  // Files found damaged and kept as they were (a journal damaged part way,
  // a base file found cut); empty when nothing was found.
  std::vector<KeptCopy> kept_copies;
  std::string error;  // why the journal could not be folded; it stays
};

// A file system over another (the disk) that keeps the journal.
//
// Reads of a file the journal holds changes for give the file as a fold
// would write it; a replacement of such a file folds the journal first, so
// that whole-file writers (teaching, corrections, besedka-base) work on
// whole files as ever. The working stores of the dialogue use the journal
// itself (Stage, Commit, ChangesSince) to keep their lines without reading
// the files again.
//
// Every program keeps its own view of the journal, and looks at the file
// again whenever it is asked (cheaply: a stamp, then only the bytes added).
// Changes are only made under the base lock, so two programs' views never
// disagree on anything the lock was held for. The calls may come from
// several threads (a fold in the background).
class JournaledFileSystem : public FileSystemWrapper {
 public:
  explicit JournaledFileSystem(FileSystem& files);
  ~JournaledFileSystem() override;

  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override;
  ReadStatus ReadFileFrom(std::string_view name, std::uint64_t offset, ByteSink& sink) override;
  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override;
  // The file's stamp, changed whenever the journal's changes of it change.
  FileStamp StampOf(std::string_view name) override;
  std::unique_ptr<BaseLock> LockBase() override;
  JournaledFileSystem* Journal() override { return this; }

  // The file system under the journal: the files as they are on disk.
  FileSystem& Files() { return target(); }

  // Counts the views of the journal: it changes whenever the changes read
  // so far are let go (the journal was folded, by this program or another,
  // or a commit failed), so that lines made from them are no longer known
  // to be any file's.
  std::uint64_t Epoch();

  // The changes the journal holds for the file whose content on disk has the
  // digest base, from change number `from` on, when the view is still of
  // epoch; *epoch is set to the view's epoch now. False when the view's
  // epoch is not the one given: the changes before `from` may be gone.
  bool ChangesSince(std::string_view name, const ContentDigest& base, std::uint64_t* epoch,
                    std::size_t from, std::vector<LineChange>* changes);

  // How a fold by this program left the file, for lines made from the file
  // of digest base with `applied` changes in the view of epoch: the stamp
  // and digest of the file as the fold wrote it, which the lines are now;
  // false when no fold of this program wrote that.
  bool FoldedInto(std::string_view name, const ContentDigest& base, std::uint64_t epoch,
                  std::size_t applied, FileStamp* stamp, ContentDigest* digest);

  // Adds changes of the file whose content on disk has the digest base to
  // the turn in progress: they are seen at once by this program's reads,
  // and made durable by Commit.
  void Stage(std::string_view name, const ContentDigest& base, std::vector<LineChange> changes);

  // Adds to the turn in progress the whole new content of a file that is
  // not lines of the base (the service's state), so that it becomes
  // durable with the turns' changes, in the same append: reads give it
  // from then on, and a fold writes it.
  void StageWholeFile(std::string_view name, std::string content);

  // Makes the staged changes durable: one append and one sync. Throws the
  // line store's StoreError, as the save of the first file staged would,
  // when it cannot; the staged changes are then let go (a new epoch).
  // Called under the base lock.
  void Commit();

  // Folds the journal into the files and removes it, under the base lock
  // (taken unless this thread holds it through this file system). A file
  // that changed on disk since the journal's changes of it were made keeps
  // what it holds. A journal damaged part way is kept aside first, and the
  // entries before the damage are folded.
  FoldOutcome Fold();

  // Files that this file system's folds found damaged and kept as they were
  // (as FoldOutcome lists them), not taken yet: for a program to say so.
  std::vector<KeptCopy> TakeKeptCopies();

  // Whether the journal holds changes (staged or on disk) as last seen.
  bool HoldsChanges();

  // Whether the journal has grown so that a fold by this program is due
  // now: past an eighth of the knowledge file, and at least
  // kFoldBytesAtLeast, with this program's commit the last in it (the
  // program that learns folds, and keeps its lines through the fold); or
  // left after a crash, with an entry cut short.
  bool FoldDue();
  static constexpr std::uint64_t kFoldShare = 8;
  static constexpr std::uint64_t kFoldBytesAtLeast = 1 << 20;

  // How long the base has been idle: since it was last used through this
  // file system (a lock taken or released), and since any program last
  // appended to the journal; for folds while it is idle.
  std::chrono::nanoseconds Idle();

 private:
  struct FoldRecord {
    std::string name;
    ContentDigest base;
    std::uint64_t epoch = 0;
    std::size_t applied = 0;
    FileStamp stamp;
    ContentDigest digest;
  };
  class HeldLock;

  // Brings the view up to the journal on disk. Called with mutex_ held.
  void Refresh();
  // Lets the view go: a new epoch, nothing read.
  void Reset();
  void Merge(const JournalEntry& entry);
  FileChanges* Find(std::string_view name, const ContentDigest& base);
  bool HoldsChangesOf(std::string_view name) const;
  std::string* WholeFile(std::string_view name);
  // The fold itself, with the base lock held and mutex_ not.
  FoldOutcome FoldLocked();
  bool ThisThreadHoldsLock();
  void Touch();

  std::mutex mutex_;
  // The view: every change read from the journal or staged, merged file by
  // file; what was read of the journal file; the staged entry.
  std::uint64_t epoch_ = 1;
  std::vector<FileChanges> files_;
  // Files given whole, each with its latest content.
  std::vector<std::pair<std::string, std::string>> whole_files_;
  FileStamp journal_stamp_;
  std::uint64_t generation_ = 0;
  std::uint64_t read_to_ = 0;  // 0: nothing read; else just after the last whole entry
  std::uint64_t own_end_ = 0;  // read_to_ after this program's last commit
  JournalEnd end_ = JournalEnd::kWhole;
  JournalEntry staged_;
  std::vector<FoldRecord> folded_;
  std::vector<KeptCopy> unreported_;

  // The thread that holds the base lock through this file system, and how
  // many times over.
  std::thread::id lock_holder_;
  int lock_depth_ = 0;
  // Whether the view was brought up to the journal since the lock was taken.
  bool refreshed_in_this_hold_ = false;
  std::chrono::steady_clock::time_point last_use_;
  // When the journal on disk was last seen changed (by any program).
  std::chrono::steady_clock::time_point journal_seen_changing_;
};

}  // namespace besedka
