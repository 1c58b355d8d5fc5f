// The working line stores of the dialogue: line stores over the phrase base
// that parse a file's content only when it differs from the lines they hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/line_store.h"
#include "base/content_digest.h"
#include "base/file_system.h"
#include "base/journal_format.h"
#include "base/journaled_file_system.h"
#include "engine/key_index.h"
#include "engine/line_holes.h"

namespace besedka {

// A LineStore whose loads skip the read and the parse when they can. When the
// store has not been changed since it last loaded or saved a file under that
// name, and the file's stamp (size, time, identity; see FileStamp) is still
// the one taken then, and that stamp was settled, the file is as it was: the
// lines stay and nothing is read. Otherwise the file is read afresh, and when
// its bytes are those the store last loaded or saved (same length, same
// 128-bit digest) the lines it holds are exactly what the parse would give,
// so they stay, and the stamp taken before that read becomes the one to
// compare. The stamp taken right after the store's own save is trusted. A
// turn reloads the knowledge file right after saving it; this makes those
// reloads cost nothing instead of a parse, and no copy of the file is kept.
// A file found changed is read a second time, and parsed as it arrives.
//
// Over a file system that keeps the journal of learning turns
// (JournaledFileSystem), the stamps and digests are those of the files on
// disk, and the lines are a file's with the journal's changes of it: a load
// that finds the file as it was takes only the changes added to the journal
// since, and a save of lines that differ from the file's by lines added and
// removed (a turn's learning) stages those changes in the journal, which the
// turn's commit makes durable, instead of rewriting the file. Anything else
// (a line holding CR or LF, a file found cut or read-only, lines changed
// through Raw) saves the whole file as ever.
//
// The lines of the file held before are kept aside, unchanged, while
// another file is loaded when nothing is aside, or when the other is of at
// most 1/kAsideShare of its size (the knowledge file while a turn draws from
// a short list), and come back by the same rules when their file is loaded
// again. Failures are the line store's own, with its
// messages: a failed load leaves the lines as they were.
class PhraseBaseStore {
 public:
  struct DigestHash {
    std::size_t operator()(const ContentDigest& digest) const {
      return static_cast<std::size_t>(digest.low);
    }
  };

  explicit PhraseBaseStore(FileSystem& files);
  PhraseBaseStore(const PhraseBaseStore&) = delete;
  PhraseBaseStore& operator=(const PhraseBaseStore&) = delete;

  void LoadFromFile(std::string_view name);
  void SaveToFile(std::string_view name);

  int Count() const;
  const std::string& Get(int i) const;
  void Add(std::string_view text);
  // A line removed from the middle leaves a hole, so that the lines after
  // it do not move: a learning turn moves a key line to the end. Holes are
  // closed, in one pass, once they are an eighth of the lines, and before
  // Lines, Raw, a save of the whole file or the making of an index.
  void Delete(int i);
  const std::vector<std::string>& Lines();

  // The line at a place of the store, holes counted, as the index of keys
  // gives places; and its number among the lines (the place must be no
  // hole).
  const std::string& AtPlace(int place) const;
  int LineAtPlace(int place) const;
  // Files found cut that saves kept as they were (LineStore::TakeKeptCopies).
  std::vector<KeptCopy> TakeKeptCopies() { return held_.store.TakeKeptCopies(); }

  // The line store itself, for a caller that changes it directly (the log
  // block); the store stops trusting its lines from then on.
  LineStore& Raw();

  // The index of the keys of the lines held (the knowledge file's), kept up
  // to date by Add and Delete until a load parses; nullptr while it is not
  // worth making: for the first kSearchesBeforeIndex searches after a load
  // that parsed, which plain scans serve. Making the index costs about as
  // much as ten scans, so it is made once about that much has been spent on
  // scans of the same lines. A turn searches at most three times, so a file
  // that another program changes before every turn is scanned, as it is
  // parsed, every turn; one that lasts three turns gets its index.
  const KeyIndex* Keys();
  static constexpr int kSearchesBeforeIndex = 8;

  // The index, made now if it is not there.
  const KeyIndex& MakeKeys();

  // Whether a line from line 1 on is exactly text: through a set of the
  // lines' digests, made as the index of keys is, once plain scans have
  // cost about as much, and kept up to date by Add and Delete.
  bool HoldsLineAfterFirst(std::string_view text);

 private:
  // Lines, and what is known of the file they came from.
  struct Held {
    explicit Held(FileSystem& files) : store(&files) {}
    LineStore store;
    // The file whose content store holds, that content's digest, and the
    // file's stamp taken before that content was read or after it was
    // written; meaningful only while pristine or tracking.
    std::string name;
    ContentDigest digest;
    FileStamp stamp;
    // The lines are the file's with the journal's first `applied` changes
    // of it, in the journal's view of `epoch`.
    bool pristine = false;
    std::uint64_t epoch = 0;
    std::size_t applied = 0;
    // The lines are those and then the changes pending, made since.
    bool tracking = false;
    std::vector<LineChange> pending;
    // Meaningful only while keys_valid.
    // The places of lines removed from the middle; the index of keys
    // counts places, holes included.
    LineHoles holes;
    KeyIndex keys;
    bool keys_valid = false;
    int searches_before_index = 0;
    // How many lines have each digest; meaningful only while lines_valid.
    std::unordered_map<ContentDigest, int, DigestHash> lines;
    bool lines_valid = false;
    int scans_before_lines = 0;
  };

  // Whether held still has the content of the file named name, whose stamp
  // is now stamp; reads the file when the stamp cannot tell, and then takes
  // stamp as the one to compare. Takes in the journal's changes of it made
  // since.
  bool StillTheFile(Held& held, std::string_view name, const FileStamp& stamp);
  // Whether the journal's view has moved on from held's epoch without
  // losing what held's lines are: they are then taken into the new view.
  bool KeepsUpWithJournal(Held& held, std::string_view name);
  // Held's lines, holes left out.
  static int LineCount(const Held& held);
  static const std::string& LineOf(const Held& held, int i);
  // Adds text's lines at the end, and to the index and set of lines.
  static void Append(Held& held, std::string_view text);
  // Removes line i: at the end it goes, in the middle it leaves a hole.
  static void Remove(Held& held, int i);
  static void CloseHoles(Held& held);
  static constexpr std::size_t kHoleShare = 8;

  // Counts a line that held gains or loses in its set of lines.
  static void CountLine(Held& held, std::string_view line, int by);
  // Makes the changes to held's lines and keys.
  static void Apply(Held& held, const std::vector<LineChange>& changes);
  // Whether the lines of held can be saved as the journal's changes.
  bool CanStage(const Held& held, std::string_view name);

  static constexpr std::uint64_t kAsideShare = 8;

  FileSystem& files_;
  // The journal the files are kept with, or nullptr; and the files on disk
  // under it (files_ itself without one).
  JournaledFileSystem* journal_;
  FileSystem& disk_;
  Held held_;
  // The file held before, while pristine.
  Held aside_;
};

}  // namespace besedka
