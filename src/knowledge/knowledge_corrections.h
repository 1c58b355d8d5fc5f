// Correcting the knowledge file by hand: find the keys and replies that hold
// a text, remove a reply, change one, remove a key line with all its
// replies, and save every change at once, never over what the program
// learned meanwhile. The whole of it without any window, so that each
// window only draws it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/content_digest.h"
#include "base/line_store.h"
#include "knowledge/knowledge_search.h"
#include "knowledge/knowledge_stamp.h"

namespace besedka {

class FileSystem;

enum class CorrectionKind { kRemoveReply, kChangeReply, kRemoveKey };

// A change as it names what it changes, the key line by its key and the
// reply by its written text, so that it can be made again on content that
// changed meanwhile. Texts are Windows-1251.
struct Correction {
  CorrectionKind kind = CorrectionKind::kRemoveReply;
  std::string key;
  std::string reply;      // kRemoveReply, kChangeReply: as written
  std::string new_reply;  // kChangeReply
  std::size_t replies = 0;  // kRemoveKey: how many replies went with the key
  // kRemoveReply: it was the key's last reply, and the key went with it (a
  // key without replies answers nothing).
  bool key_removed = false;
  // Where it was made, to tell apart lines with the same key and equal
  // replies: the key line as it was before, which of the key lines with
  // this key it was (from 0), and which of its replies with this text.
  std::string line_before;
  std::size_t key_occurrence = 0;
  std::size_t reply_occurrence = 0;
};

// Why a change is not made.
enum class CorrectionProblem {
  kNone,
  kNoSuchReply,    // no such key line or reply (the list is out of date)
  kReplyInKey,     // the reply starts inside the key (KeyLineReply::in_key)
  kEmpty,          // the new text holds nothing but blanks
  kSeparator,      // it holds ";", which would split it into two replies
  kLineBreak,      // it holds a line break, which would split the line
  kControl,        // it holds another control character
  kNotInCodePage,  // it holds characters Windows-1251 lacks
};

struct CorrectionCheck {
  CorrectionProblem problem = CorrectionProblem::kNone;
  // kControl: the characters by code point ("U+0007"); kNotInCodePage: as
  // Cp1251Problem names them ("日 (U+65E5)").
  std::string characters;
  bool ok() const { return problem == CorrectionProblem::kNone; }
};

// Whether a reply's new text, UTF-8 as a person typed it, can stand in the
// knowledge file as one reply.
CorrectionCheck CheckReplyText(std::string_view utf8);

struct CorrectionSaveResult {
  enum class Status {
    kSaved,             // every pending change is in the file; nothing is pending
    kChangedMeanwhile,  // nothing written; reloaded, changes made again
    kFailed,            // nothing written; error says why, all stays as it was
  };
  Status status = Status::kSaved;
  std::string error;
  // kChangedMeanwhile: the changes that could not be made again on the new
  // content (the key line or the reply is gone), in order. The others are
  // pending again.
  std::vector<Correction> no_longer_apply;
  // The knowledge file, found cut, kept as it was before the save over it
  // (LineStore::SaveToFile), whatever the status.
  std::vector<KeptCopy> kept_copies;
};

// The knowledge file Base\Words.Dat as loaded, with the changes made to it
// and not saved yet. It uses a file system of its own, so that it can be
// loaded and saved on a worker thread while the dialogue uses another; one
// thread at a time uses the object.
class KnowledgeCorrections {
 public:
  explicit KnowledgeCorrections(std::unique_ptr<FileSystem> files);
  ~KnowledgeCorrections();
  KnowledgeCorrections(const KnowledgeCorrections&) = delete;
  KnowledgeCorrections& operator=(const KnowledgeCorrections&) = delete;

  // Loads the knowledge file and remembers its content's digest; the
  // pending changes are dropped. Throws the store's StoreError ("Cannot open
  // file Base\Words.Dat", ...); the object then keeps what it held.
  void Load();

  // Whether the knowledge file changed since it was loaded or saved here,
  // told from its stamp alone (see StampKnowledge): cheap enough to ask at
  // every keystroke.
  bool ChangedSinceLoaded() const;

  // Loads the knowledge file again and makes each pending change again on
  // the new content, by what it names; returns those that cannot be made
  // any more (what they change is gone), in order. Throws as Load does,
  // keeping what it held.
  std::vector<Correction> LoadAgain();

  // The key lines that hold text (Windows-1251), letter case aside; see
  // FoldedKnowledge::Find. Lines are numbered as the changes take them.
  KnowledgeMatches Find(std::string_view text, std::size_t most) const;

  // The changes, made at once to the lines held (Find shows them) and kept
  // pending until Save. line is a key line's number (FoundKey::line), reply
  // the index of one of its replies (in FoundKey::replies).
  CorrectionCheck RemoveReply(int line, std::size_t reply);
  // new_text is UTF-8, checked by CheckReplyText. A text equal to the
  // reply's written one changes nothing and adds no pending change.
  CorrectionCheck ChangeReply(int line, std::size_t reply, std::string_view new_text);
  CorrectionCheck RemoveKey(int line);

  const std::vector<Correction>& Pending() const { return pending_; }
  const std::vector<std::string>& Lines() const { return store_.Lines(); }

  // Saves every pending change in one durable save under the base lock,
  // when the file is still what was loaded or last saved (SaveIfUnchanged).
  // When it changed meanwhile (a turn learned, besedka-base learn ran),
  // nothing is written: the file is loaded again and each pending change is
  // made again on the new content by what it names; those that still can be
  // made are pending again, for the person to look over and save. Nothing
  // pending: nothing is written.
  CorrectionSaveResult Save();

 private:
  void TakeLoaded(LineStore&& store, const ContentDigest& digest);
  // Names reply of line in correction (key, reply, where), or says why it
  // cannot be corrected.
  CorrectionCheck NameReply(int line, std::size_t reply, Correction& correction) const;
  // Makes the change on the lines held and keeps it pending; false when
  // what it names is not there.
  bool Apply(Correction correction);
  void SetLine(int line, std::string_view text);
  void EraseLine(int line);
  // The key line that correction names, or -1.
  int LineNamed(const Correction& correction) const;
  // Which of the key lines with the same key line is, from 0.
  std::size_t KeyOccurrence(int line, std::string_view key) const;

  std::unique_ptr<FileSystem> files_;
  LineStore store_;
  FoldedKnowledge folded_;
  ContentDigest digest_;
  KnowledgeStamp stamp_;
  std::vector<Correction> pending_;
};

}  // namespace besedka
