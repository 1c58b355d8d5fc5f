// The journal of learning turns: reading it as it grows, appending a turn,
// folding it into the files.
#include "base/journaled_file_system.h"

#include <chrono>
#include <random>
#include <utility>

#include "base/base_files.h"
#include "base/file_names.h"
#include "base/line_store.h"
#include "rich_text/rich_text.h"

namespace besedka {
namespace {

// Keeps the first bytes written to it, and refuses the rest.
class HeadSink : public ByteSink {
 public:
  explicit HeadSink(std::size_t size) : size_(size) {}
  bool Write(std::string_view bytes) override {
    // bytes_ never grows past size_, so the subtraction cannot wrap. The write that fills the head
    // already returns false, which ends the read early; Refresh therefore ignores that read's
    // status and judges the bytes alone.
    bytes_.append(bytes.substr(0, size_ - bytes_.size()));
    return bytes_.size() < size_;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t size_;
  std::string bytes_;
};

std::uint64_t NewGeneration() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // The shift binds tighter than ^, so one draw lands in the upper half and the other in the
  // lower; the clock is mixed in so that the number does not rest on the random device alone.
  return (std::uint64_t{device()} << 32 ^ device()) ^ now;
}

// Mixes the journal's changes of a file into a number that a stamp carries.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  return x ^ (x >> 29);
}

}  // namespace

// The base lock, with this file system's note of who holds it.
class JournaledFileSystem::HeldLock : public BaseLock {
 public:
  HeldLock(JournaledFileSystem& owner, std::unique_ptr<BaseLock> lock)
      : owner_(owner), lock_(std::move(lock)) {}
  ~HeldLock() override {
    {
      // The note is cleared before the lock itself is released. The other way round, a thread
      // taking the lock in between would raise the depth from 1 to 2, and would not be recorded as
      // the holder.
      const std::lock_guard<std::mutex> guard(owner_.mutex_);
      if (--owner_.lock_depth_ == 0) {
        owner_.lock_holder_ = {};
        owner_.refreshed_in_this_hold_ = false;
      }
      owner_.Touch();
    }
    lock_.reset();
  }

 private:
  JournaledFileSystem& owner_;
  std::unique_ptr<BaseLock> lock_;
};

JournaledFileSystem::JournaledFileSystem(FileSystem& files)
    : FileSystemWrapper(files), last_use_(std::chrono::steady_clock::now()) {}

JournaledFileSystem::~JournaledFileSystem() = default;

void JournaledFileSystem::Touch() { last_use_ = std::chrono::steady_clock::now(); }

std::chrono::nanoseconds JournaledFileSystem::Idle() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // An append by another program is only noticed by looking, so the view is refreshed before the
  // times are compared; the more recent of the two uses decides.
  Refresh();
  const auto now = std::chrono::steady_clock::now();
  return std::min<std::chrono::nanoseconds>(now - last_use_, now - journal_seen_changing_);
}

std::unique_ptr<BaseLock> JournaledFileSystem::LockBase() {
  std::unique_ptr<BaseLock> lock = target().LockBase();
  if (!lock) return nullptr;
  const std::lock_guard<std::mutex> guard(mutex_);
  // The base lock is waited for without mutex_, so other threads can still read meanwhile. Only
  // the outermost hold records the thread and asks for a new look; a nested one just raises the
  // depth.
  if (lock_depth_++ == 0) {
    lock_holder_ = std::this_thread::get_id();
    refreshed_in_this_hold_ = false;
  }
  Touch();
  return std::make_unique<HeldLock>(*this, std::move(lock));
}

bool JournaledFileSystem::ThisThreadHoldsLock() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return lock_depth_ > 0 && lock_holder_ == std::this_thread::get_id();
}

void JournaledFileSystem::Reset() {
  // Lines made from the old view are known by its epoch, so the number must move before anything
  // is merged again. Callers that want the staged changes gone, Commit on failure and FoldLocked
  // on success, empty staged_ before they call this.
  ++epoch_;
  files_.clear();
  whole_files_.clear();
  read_to_ = 0;
  generation_ = 0;
  end_ = JournalEnd::kWhole;
  journal_stamp_ = {};
  // What this program staged is still to be committed on top of the files.
  for (const FileChanges& file : staged_) {
    Merge(JournalEntry{file});
  }
}

FileChanges* JournaledFileSystem::Find(std::string_view name, const ContentDigest& base) {
  for (FileChanges& file : files_) {
    // The name alone is not enough: a file rewritten between two turns has changes under two
    // digests, and line indexes made for one content mean nothing in the other.
    if (file.base == base && SameFileName(file.name, name)) return &file;
  }
  return nullptr;
}

bool JournaledFileSystem::HoldsChangesOf(std::string_view name) const {
  for (const FileChanges& file : files_) {
    if (!file.changes.empty() && SameFileName(file.name, name)) return true;
  }
  return false;
}

std::string* JournaledFileSystem::WholeFile(std::string_view name) {
  for (auto& [file, content] : whole_files_) {
    if (SameFileName(file, name)) return &content;
  }
  return nullptr;
}

void JournaledFileSystem::Merge(const JournalEntry& entry) {
  for (const FileChanges& file : entry) {
    // Whole content replaces what was held for the name, whatever its base; line changes are
    // appended in order, because each index counts the lines as the changes before it left them.
    if (!file.changes.empty() && file.changes.back().kind == LineChange::Kind::kWhole) {
      const std::string& content = file.changes.back().text;
      if (std::string* held = WholeFile(file.name)) {
        *held = content;
      } else {
        whole_files_.emplace_back(file.name, content);
      }
      continue;
    }
    if (FileChanges* held = Find(file.name, file.base)) {
      held->changes.insert(held->changes.end(), file.changes.begin(), file.changes.end());
    } else {
      files_.push_back(file);
    }
  }
}

void JournaledFileSystem::Refresh() {
  // While this thread holds the lock no other program can change the
  // journal, and this one keeps its view as it changes it: one look a hold.
  const bool locked_here = lock_depth_ > 0 && lock_holder_ == std::this_thread::get_id();
  if (locked_here && refreshed_in_this_hold_) return;
  if (locked_here) refreshed_in_this_hold_ = true;
  const FileStamp stamp = target().StampOf(kJournalFile);
  if (!stamp.known) {
    // Folded away by another program (or never there).
    if (read_to_ != 0 || end_ != JournalEnd::kWhole) Reset();
    return;
  }
  // The stamp is compared only once something has been read; with read_to_ at 0 the journal is
  // read from its header.
  if (read_to_ != 0 && stamp == journal_stamp_) return;
  if (read_to_ != 0) {
    // Grown, or another journal in its place?
    HeadSink head(kJournalHeaderSize);
    target().ReadFileFrom(kJournalFile, 0, head);
    std::uint64_t generation = 0;
    // Any of three signs means another journal: no whole header, another generation, or fewer
    // bytes than were already read. Reset puts read_to_ back to 0, so the code below reads the new
    // journal from its start.
    if (!DecodeJournalHeader(head.bytes(), &generation) || generation != generation_ ||
        stamp.size < read_to_) {
      Reset();
    }
  }
  ByteCollector bytes;
  const std::uint64_t from = read_to_;
  // A failed read leaves read_to_ and the stamp as they were, so a later look tries the same bytes
  // again.
  if (target().ReadFileFrom(kJournalFile, from, bytes) != ReadStatus::kOk) return;
  const DecodedJournal decoded = DecodeJournal(bytes.content, from);
  if (from == 0) generation_ = decoded.generation;
  for (const JournalEntry& entry : decoded.entries) Merge(entry);
  // This stops before an entry that is not whole, so its bytes are never skipped as if they had
  // been merged.
  read_to_ = decoded.whole_end;
  end_ = decoded.end;
  // The stamp was taken before the read. If an append came between the two, the file's stamp
  // differs from this one and the next look reads on from read_to_, merging nothing twice.
  journal_stamp_ = stamp;
  journal_seen_changing_ = std::chrono::steady_clock::now();
}

std::uint64_t JournaledFileSystem::Epoch() {
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  return epoch_;
}

bool JournaledFileSystem::ChangesSince(std::string_view name, const ContentDigest& base,
                                       std::uint64_t* epoch, std::size_t from,
                                       std::vector<LineChange>* changes) {
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  // Views count from 1, so epoch 0 with from 0 is a caller that has no view yet, and is accepted.
  // The caller's epoch is updated even when the answer is false, so that it can start again from
  // 0.
  const bool same = *epoch == epoch_ || (*epoch == 0 && from == 0);
  *epoch = epoch_;
  if (!same) return false;
  const FileChanges* file = Find(name, base);
  const std::size_t held = file == nullptr ? 0 : file->changes.size();
  // With 5 changes held, from 3 gives the last two, from 5 gives an empty list, and from 6 is
  // refused. When nothing is held for this content, *changes is left untouched.
  if (from > held) return false;
  if (file != nullptr) changes->assign(file->changes.begin() + from, file->changes.end());
  return true;
}

bool JournaledFileSystem::FoldedInto(std::string_view name, const ContentDigest& base,
                                     std::uint64_t epoch, std::size_t applied, FileStamp* stamp,
                                     ContentDigest* digest) {
  const std::lock_guard<std::mutex> guard(mutex_);
  for (const FoldRecord& record : folded_) {
    // The count must match exactly: lines with fewer changes applied than the fold used are not
    // what it wrote. Only the latest successful fold's records are kept.
    if (record.epoch == epoch && record.applied == applied && record.base == base &&
        SameFileName(record.name, name)) {
      *stamp = record.stamp;
      *digest = record.digest;
      return true;
    }
  }
  return false;
}

void JournaledFileSystem::Stage(std::string_view name, const ContentDigest& base,
                                std::vector<LineChange> changes) {
  if (changes.empty()) return;
  const std::lock_guard<std::mutex> guard(mutex_);
  // Refreshed first, so that these changes come after those already in the journal. They then go
  // to two places: the view, for reads, and staged_, which is what Commit appends.
  Refresh();
  FileChanges file{std::string(name), base, std::move(changes)};
  Merge(JournalEntry{file});
  for (FileChanges& staged : staged_) {
    if (staged.base == base && SameFileName(staged.name, name)) {
      staged.changes.insert(staged.changes.end(), file.changes.begin(), file.changes.end());
      return;
    }
  }
  staged_.push_back(std::move(file));
}

void JournaledFileSystem::StageWholeFile(std::string_view name, std::string content) {
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  FileChanges file{std::string(name), {}, {{LineChange::Kind::kWhole, 0, std::move(content)}}};
  Merge(JournalEntry{file});
  for (FileChanges& staged : staged_) {
    if (SameFileName(staged.name, name) && !staged.changes.empty() &&
        staged.changes.back().kind == LineChange::Kind::kWhole) {
      // A second content in the same turn takes the place of the first, so the entry carries the
      // file once.
      staged = std::move(file);
      return;
    }
  }
  staged_.push_back(std::move(file));
}

void JournaledFileSystem::Commit() {
  // A unique_lock, because it must be let go before FoldLocked, which locks the same non-recursive
  // mutex.
  std::unique_lock<std::mutex> guard(mutex_);
  if (staged_.empty()) return;
  Refresh();
  if (end_ != JournalEnd::kWhole) {
    // Never after an entry cut short or damaged: the fold writes the staged
    // changes into the files, and takes the journal away.
    guard.unlock();
    const FoldOutcome outcome = FoldLocked();
    if (!outcome.error.empty()) throw StoreError(outcome.error);
    return;
  }
  const bool fresh = read_to_ == 0;
  const std::uint64_t generation = fresh ? NewGeneration() : generation_;
  std::string bytes = fresh ? EncodeJournalHeader(generation) : std::string();
  // A new journal's header and first entry go out in a single append.
  bytes += EncodeJournalEntry(staged_);
  const WriteStatus status = target().AppendToFile(kJournalFile, bytes);
  if (status != WriteStatus::kOk) {
    const std::string name = staged_.front().name;
    const std::string reason = target().WriteFailureReason();
    // Emptied before Reset, which would otherwise merge the failed changes back into the view; the
    // name for the error is copied before that.
    staged_.clear();
    Reset();
    if (status == WriteStatus::kCannotCreate) throw StoreError("Cannot create file " + name);
    throw SaveError(name, reason);
  }
  staged_.clear();
  generation_ = generation;
  // The view has held these changes since they were staged, so the position moves past them
  // without a read; reading them back would apply them twice. For a new journal with a payload of
  // 100 bytes, that is 26 for the header and 12 + 100 for the entry: 138.
  read_to_ = (fresh ? 0 : read_to_) + bytes.size();
  own_end_ = read_to_;
  journal_stamp_ = target().StampOf(kJournalFile);
  Touch();
}

// Called without mutex_: HoldsChanges, LockBase and FoldLocked each lock it for themselves.
FoldOutcome JournaledFileSystem::Fold() {
  // With nothing to fold no lock is taken: a base only opened is left as it
  // was, with no lock file made in it.
  if (!HoldsChanges()) return {};
  FoldOutcome outcome;
  if (ThisThreadHoldsLock()) {
    outcome = FoldLocked();
  } else {
    const std::unique_ptr<BaseLock> lock = LockBase();
    outcome = FoldLocked();
  }
  if (!outcome.kept_copies.empty()) {
    const std::lock_guard<std::mutex> guard(mutex_);
    unreported_.insert(unreported_.end(), outcome.kept_copies.begin(), outcome.kept_copies.end());
  }
  return outcome;
}

std::vector<KeptCopy> JournaledFileSystem::TakeKeptCopies() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(unreported_, {});
}

FoldOutcome JournaledFileSystem::FoldLocked() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Another program may have folded or added to the journal while the lock was being waited for.
  Refresh();
  FoldOutcome outcome;
  const bool journal_there = target().StampOf(kJournalFile).known;
  if (!journal_there && files_.empty() && whole_files_.empty()) return outcome;
  // The copy is made before any file is touched, and if it fails the fold stops with the journal
  // in place. A torn end needs no copy: the whole entries are folded and the rest goes with the
  // journal.
  if (journal_there && end_ == JournalEnd::kBad) {
    try {
      outcome.kept_copies.push_back(
          {std::string(kJournalFile), KeepDamagedFile(target(), kJournalFile)});
    } catch (const StoreError& error) {
      outcome.error = error.what();
      return outcome;
    }
  }
  std::vector<FoldRecord> records;
  for (const FileChanges& file : files_) {
    if (file.changes.empty()) continue;
    // The store works on the disk, not on this file system, whose reads would lock mutex_ again
    // and give the changes already applied.
    LineStore store(&target());
    DigestSink raw;
    try {
      store.LoadFromFile(file.name, &raw);
    } catch (const StoreError&) {
      continue;  // gone: the changes have nothing left to change
    }
    // Changed on disk since (or already folded by a fold that was cut
    // short): what it holds now stays.
    if (raw.Digest() != file.base) continue;
    ApplyLineChanges(store, file.changes);
    DigestSink written;
    try {
      store.SaveToFile(file.name, &written);
    } catch (const StoreError& error) {
      // The journal stays. Files this loop has already changed no longer match their base digest,
      // so the next fold passes over them and goes on with the rest.
      outcome.error = error.what();
      return outcome;
    }
    for (KeptCopy& copy : store.TakeKeptCopies()) outcome.kept_copies.push_back(std::move(copy));
    FileStamp stamp = target().StampOf(file.name);
    // Taken right after this program's own rename, as the stores take theirs.
    stamp.settled = true;
    // Recorded under the epoch that is about to end, since that is the one the working lines were
    // made in.
    records.push_back({file.name, file.base, epoch_, file.changes.size(), stamp, written.Digest()});
  }
  // No digest guards these: the latest content is written each time, so repeating a fold that was
  // cut short gives the same file.
  for (const auto& [name, content] : whole_files_) {
    const WriteStatus status = target().ReplaceFile(name, content);
    if (status == WriteStatus::kCannotCreate) {
      outcome.error = "Cannot create file " + name;
      return outcome;
    }
    if (status != WriteStatus::kOk) {
      outcome.error = SaveError(name, target().WriteFailureReason()).what();
      return outcome;
    }
  }
  // Removed only after every file is written; until then the journal is what a repeated fold works
  // from.
  if (journal_there && !target().RemoveFile(kJournalFile)) {
    outcome.error = "Cannot remove file " + std::string(kJournalFile);
    return outcome;
  }
  staged_.clear();
  Reset();
  folded_ = std::move(records);
  outcome.folded = true;
  return outcome;
}

bool JournaledFileSystem::HoldsChanges() {
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  // A journal with no entries that could be read still counts, so that a fold takes it away.
  return !files_.empty() || !whole_files_.empty() || journal_stamp_.known;
}

bool JournaledFileSystem::FoldDue() {
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  if (!journal_stamp_.known) return false;
  if (end_ != JournalEnd::kWhole) return true;
  if (read_to_ != own_end_) return false;
  const FileStamp words = target().StampOf(kWordsFile);
  const std::uint64_t share = words.known ? words.size / kFoldShare : 0;
  // A knowledge file of 16 MiB gives a share of 2 MiB, which the journal must pass; one of 4 MiB
  // gives 512 KiB, so the floor of 1 MiB decides.
  return read_to_ > std::max(kFoldBytesAtLeast, share);
}

ReadStatus JournaledFileSystem::ReadFileInPieces(std::string_view name, ByteSink& sink) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    Refresh();
    // The pointer leads into whole_files_, so mutex_ is held while the sink is fed. Empty content
    // writes nothing and is still kOk; a sink that refuses a piece gives kReadFailed.
    if (const std::string* content = WholeFile(name)) {
      const std::string_view bytes = *content;
      for (std::size_t at = 0; at < bytes.size(); at += kReadPieceSize) {
        if (!sink.Write(bytes.substr(at, kReadPieceSize))) return ReadStatus::kReadFailed;
      }
      return ReadStatus::kOk;
    }
    if (!HoldsChangesOf(name)) return target().ReadFileInPieces(name, sink);
  }
  LineStore store(&target());
  DigestSink raw;
  try {
    store.LoadFromFile(name, &raw);
  } catch (const StoreError&) {
    return target().ReadFileInPieces(name, sink);
  }
  std::uint64_t epoch = 0;
  std::vector<LineChange> changes;
  // The digest is of the bytes just loaded, so changes made on any other content are not found,
  // and the file is then given as it is on disk. mutex_ is free by now, as ChangesSince needs it.
  ChangesSince(name, raw.Digest(), &epoch, 0, &changes);
  if (changes.empty()) return target().ReadFileInPieces(name, sink);
  ApplyLineChanges(store, changes);
  RichTextWriter writer(sink);
  for (const std::string& line : store.Lines()) writer.Line(line);
  return writer.Finish() ? ReadStatus::kOk : ReadStatus::kReadFailed;
}

ReadStatus JournaledFileSystem::ReadFileFrom(std::string_view name, std::uint64_t offset,
                                             ByteSink& sink) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    Refresh();
    // With changes held, an offset counts in the changed content, where the disk's bytes at that
    // offset may be different ones.
    if (!HoldsChangesOf(name) && WholeFile(name) == nullptr) {
      return target().ReadFileFrom(name, offset, sink);
    }
  }
  return FileSystem::ReadFileFrom(name, offset, sink);
}

WriteStatus JournaledFileSystem::ReplaceFileFrom(std::string_view name,
                                                 const ContentWriter& write) {
  // A whole file written in place of one the journal holds changes for
  // leaves those changes behind: they apply only to the content they were
  // made on, and the writer read the file with them. A file the journal
  // holds whole would be put back by its fold: the fold comes first.
  bool held_whole = false;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    Refresh();
    held_whole = WholeFile(name) != nullptr;
  }
  // Fold locks mutex_ itself, hence the answer carried out of the block above. If it fails,
  // nothing is written.
  if (held_whole) {
    const FoldOutcome outcome = Fold();
    if (!outcome.error.empty()) return WriteStatus::kWriteFailed;
  }
  return target().ReplaceFileFrom(name, write);
}

FileStamp JournaledFileSystem::StampOf(std::string_view name) {
  FileStamp stamp = target().StampOf(name);
  const std::lock_guard<std::mutex> guard(mutex_);
  Refresh();
  if (const std::string* content = WholeFile(name)) {
    const ContentDigest digest = DigestOf(*content);
    stamp.known = true;
    stamp.size = content->size();
    // The digest goes in because two contents may have the same size; known is set even when the
    // disk has no such file yet.
    stamp.changed ^= static_cast<std::int64_t>(Mix(digest.low, digest.high));
    return stamp;
  }
  if (!stamp.known) return stamp;
  std::uint64_t mixed = 0;
  for (const FileChanges& file : files_) {
    if (SameFileName(file.name, name)) mixed = Mix(mixed ^ file.base.low, file.changes.size());
  }
  // The number of changes alone could repeat in a later journal, so its generation and the epoch
  // are mixed in. With no changes held, the disk's stamp is returned as it is.
  if (mixed != 0) stamp.changed ^= static_cast<std::int64_t>(Mix(mixed, generation_ ^ epoch_));
  return stamp;
}

}  // namespace besedka
