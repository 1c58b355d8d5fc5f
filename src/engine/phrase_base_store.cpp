// Loads that reuse the lines already held when the file has not changed.
#include "engine/phrase_base_store.h"

#include <cstring>
#include <utility>

#include "base/file_names.h"

namespace besedka {

namespace {

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

PhraseBaseStore::PhraseBaseStore(FileSystem& files)
    : files_(files),
      journal_(files.Journal()),
      disk_(journal_ != nullptr ? journal_->Files() : files),
      held_(files),
      aside_(files) {}

bool PhraseBaseStore::KeepsUpWithJournal(Held& held, std::string_view name) {
  const std::uint64_t epoch = journal_->Epoch();
  if (held.epoch == epoch) return true;
  if (held.applied == 0) {
    // The lines are the file's alone, which the stamp tells of.
    held.epoch = epoch;
    return true;
  }
  // Folded by this program: the file now holds these very lines.
  FileStamp stamp;
  ContentDigest digest;
  if (!journal_->FoldedInto(name, held.digest, held.epoch, held.applied, &stamp, &digest)) {
    return false;
  }
  held.stamp = stamp;
  held.digest = digest;
  held.epoch = epoch;
  held.applied = 0;
  return true;
}

void PhraseBaseStore::Apply(Held& held, const std::vector<LineChange>& changes) {
  for (const LineChange& change : changes) {
    if (change.kind == LineChange::Kind::kAdd) {
      Append(held, change.text);
    } else if (change.index < static_cast<std::size_t>(LineCount(held))) {
      const int i = static_cast<int>(change.index);
      std::string moved =
          change.kind == LineChange::Kind::kMoveToEnd ? LineOf(held, i) + change.text : "";
      Remove(held, i);
      if (change.kind == LineChange::Kind::kMoveToEnd) Append(held, moved);
    }
  }
  held.applied += changes.size();
}

int PhraseBaseStore::LineCount(const Held& held) {
  return held.store.Count() - static_cast<int>(held.holes.Count());
}

const std::string& PhraseBaseStore::LineOf(const Held& held, int i) {
  if (i < 0 || i >= LineCount(held)) return held.store.Get(-1);
  return held.store.Get(static_cast<int>(held.holes.PlaceOf(static_cast<std::size_t>(i))));
}

void PhraseBaseStore::Append(Held& held, std::string_view text) {
  const int first_new = held.store.Count();
  held.store.Add(text);
  for (int place = first_new; place < held.store.Count(); ++place) {
    held.holes.Appended(static_cast<std::size_t>(place) + 1);
    const std::string& line = held.store.Get(place);
    CountLine(held, line, +1);
    if (held.keys_valid) held.keys.Appended(line);
  }
  if (held.keys_valid && held.keys.Crowded()) held.keys_valid = false;
}

void PhraseBaseStore::Remove(Held& held, int i) {
  if (i < 0 || i >= LineCount(held)) return;
  const int place = static_cast<int>(held.holes.PlaceOf(static_cast<std::size_t>(i)));
  CountLine(held, held.store.Get(place), -1);
  const int places = held.store.Count();
  if (held.holes.Count() == 0 && place + 1 == places) {
    if (held.keys_valid) held.keys.Erasing(place, held.store.Get(place));
    held.store.Delete(place);
    return;
  }
  // From the middle, a hole: nothing after it moves.
  if (held.keys_valid) held.keys.Punching(place, held.store.Get(place));
  held.store.Set(place, {});
  held.holes.Punch(static_cast<std::size_t>(place), static_cast<std::size_t>(places));
  if (held.holes.Count() * kHoleShare > static_cast<std::size_t>(places)) CloseHoles(held);
}

void PhraseBaseStore::CloseHoles(Held& held) {
  if (held.holes.Count() == 0) return;
  held.store.DeleteMarked(held.holes.Marks());
  if (held.keys_valid) held.keys.RemoveMarked(held.holes.Marks());
  held.holes.Clear();
}

bool PhraseBaseStore::StillTheFile(Held& held, std::string_view name, const FileStamp& stamp) {
  // The program spells one file several ways ("Base\Words.dat",
  // "Base\Words.Dat").
  if (!held.pristine || !SameFileName(name, held.name)) return false;
  if (journal_ != nullptr && !KeepsUpWithJournal(held, name)) return false;
  if (!(stamp == held.stamp && held.stamp.settled)) {
    DigestSink digest;
    const ReadStatus status = disk_.ReadFileInPieces(name, digest);
    if (status != ReadStatus::kOk) throw LoadError(status, name);
    if (digest.Digest() != held.digest) return false;
    held.stamp = stamp;
  }
  if (journal_ == nullptr) return true;
  std::vector<LineChange> changes;
  if (!journal_->ChangesSince(name, held.digest, &held.epoch, held.applied, &changes)) {
    return false;
  }
  Apply(held, changes);
  return true;
}

void PhraseBaseStore::LoadFromFile(std::string_view name) {
  // Stamps are taken before the read: a file written after the stamp shows
  // a new stamp next time, whatever this read saw.
  const FileStamp stamp = disk_.StampOf(name);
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
  loaded.LoadFromFile(disk_, name, &digest);
  // Kept aside when nothing is, and over anything else only for a short
  // file loaded over a long one (a short list over the knowledge file): the
  // two generic lists, which a learning turn reads one after the other, stay
  // in memory together, and the knowledge file is never let go for a list.
  if (held_.pristine && stamp.known &&
      (!aside_.pristine || stamp.size * kAsideShare <= held_.digest.length)) {
    std::swap(held_, aside_);
  }
  held_.store = std::move(loaded);
  held_.holes.Clear();
  held_.name.assign(name);
  held_.digest = digest.Digest();
  held_.stamp = stamp;
  held_.pristine = true;
  held_.tracking = false;
  held_.pending.clear();
  held_.epoch = 0;
  held_.applied = 0;
  held_.keys_valid = false;
  held_.searches_before_index = kSearchesBeforeIndex;
  held_.lines_valid = false;
  held_.lines.clear();
  held_.scans_before_lines = kSearchesBeforeIndex;
  if (journal_ != nullptr) {
    std::vector<LineChange> changes;
    journal_->ChangesSince(name, held_.digest, &held_.epoch, 0, &changes);
    Apply(held_, changes);
  }
  // What was aside of this file, found changed above, is no longer it.
  if (aside_.pristine && SameFileName(name, aside_.name)) aside_ = Held(files_);
}

bool PhraseBaseStore::CanStage(const Held& held, std::string_view name) {
  if (journal_ == nullptr || !held.tracking || !SameFileName(name, held.name) ||
      held.store.FoundCut()) {
    return false;
  }
  // A file that a save would be refused for is saved, and refused, as ever.
  const FileStamp stamp = disk_.StampOf(name);
  return stamp.known && !stamp.read_only;
}

void PhraseBaseStore::SaveToFile(std::string_view name) {
  if (CanStage(held_, name)) {
    for (LineChange& change : held_.pending) {
      if (change.kind == LineChange::Kind::kDelete) change.text.clear();
    }
    held_.applied += held_.pending.size();
    journal_->Stage(held_.name, held_.digest, std::exchange(held_.pending, {}));
    held_.tracking = false;
    held_.pristine = true;
    return;
  }
  held_.tracking = false;
  held_.pending.clear();
  CloseHoles(held_);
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
  held_.stamp = disk_.StampOf(name);
  held_.stamp.settled = true;
  held_.pristine = true;
  // Changes the journal holds were made on the content before.
  held_.epoch = journal_ != nullptr ? journal_->Epoch() : 0;
  held_.applied = 0;
}

void PhraseBaseStore::Add(std::string_view text) {
  const bool follows_file = held_.pristine || held_.tracking;
  held_.tracking = follows_file && !HoldsLineBreak(text);
  if (held_.tracking) {
    // A line removed and added again, longer, is a move: the journal holds
    // only what it gained (the removed line's text waits in the removal).
    LineChange* removed = held_.pending.empty() ? nullptr : &held_.pending.back();
    if (removed != nullptr && removed->kind == LineChange::Kind::kDelete &&
        text.starts_with(removed->text)) {
      removed->kind = LineChange::Kind::kMoveToEnd;
      removed->text.assign(text.substr(removed->text.size()));
    } else {
      held_.pending.push_back({LineChange::Kind::kAdd, 0, std::string(text)});
    }
  }

  held_.pristine = false;
  Append(held_, text);
}

void PhraseBaseStore::Delete(int i) {
  if ((held_.pristine || held_.tracking) && i >= 0 && i < LineCount(held_)) {
    held_.tracking = true;
    held_.pending.push_back(
        {LineChange::Kind::kDelete, static_cast<std::uint32_t>(i), LineOf(held_, i)});
  }
  held_.pristine = false;
  Remove(held_, i);
}

LineStore& PhraseBaseStore::Raw() {
  CloseHoles(held_);
  held_.lines_valid = false;
  held_.lines.clear();
  held_.pristine = false;
  held_.tracking = false;
  held_.pending.clear();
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
    CloseHoles(held_);
    held_.keys.Rebuild(held_.store.Lines());
    held_.keys_valid = true;
  }
  return held_.keys;
}

}  // namespace besedka

namespace besedka {

void PhraseBaseStore::CountLine(Held& held, std::string_view line, int by) {
  if (!held.lines_valid) return;
  const auto found = held.lines.try_emplace(DigestOf(line), 0).first;
  found->second += by;
  if (found->second == 0) held.lines.erase(found);
}

bool PhraseBaseStore::HoldsLineAfterFirst(std::string_view text) {
  const int count = LineCount(held_);
  if (!held_.lines_valid && held_.scans_before_lines > 0) {
    --held_.scans_before_lines;
    for (int i = 1; i < count; ++i) {
      if (LineOf(held_, i) == text) return true;
    }
    return false;
  }
  if (!held_.lines_valid) {
    CloseHoles(held_);
    held_.lines.clear();
    held_.lines.reserve(static_cast<std::size_t>(count));
    held_.lines_valid = true;
    for (const std::string& line : held_.store.Lines()) CountLine(held_, line, +1);
  }
  const auto found = held_.lines.find(DigestOf(text));
  if (found == held_.lines.end()) return false;
  return found->second > (count > 0 && LineOf(held_, 0) == text ? 1 : 0);
}

}  // namespace besedka

namespace besedka {

int PhraseBaseStore::Count() const { return LineCount(held_); }

const std::string& PhraseBaseStore::Get(int i) const { return LineOf(held_, i); }

const std::vector<std::string>& PhraseBaseStore::Lines() {
  CloseHoles(held_);
  return held_.store.Lines();
}

const std::string& PhraseBaseStore::AtPlace(int place) const { return held_.store.Get(place); }

int PhraseBaseStore::LineAtPlace(int place) const {
  return static_cast<int>(held_.holes.LineAt(static_cast<std::size_t>(place)));
}

}  // namespace besedka
