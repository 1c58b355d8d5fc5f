// Teaching the knowledge file from text: dialogues, besedka's own log,
// Telegram's and WhatsApp's chat exports. The whole run without any window:
// the command line's `besedka-base learn` and a window's worker thread both
// drive it, in two steps:
//
//   1. ReadSource for each file: its kind, the people it names (for a
//      window to ask whom to learn from) and its utterances. Nothing is
//      written, and the phrase base is not touched.
//   2. Teach with all of them: the pairs they hold, merged into
//      Base\Words.Dat under the base lock in one load and one durable save.
//
// Every call keeps its state in its arguments and results, so a run can go
// on in a worker thread while the window's thread goes on with turns; the
// base lock (which excludes threads too) is held only for step 2's load,
// merge and save. Each step reports progress and can be cancelled through
// RunControl; a cancelled or failed run writes nothing. On a long file each
// step also runs threads of its own beside the caller's, as many as the
// process has cores (reading ahead, telling a chat's messages apart and
// cleaning them, working out the pairs, placing the new keys, gathering the
// merged lines), which have ended when the call returns; their results are
// taken in order, so that they are the same on any number of cores.
// Progress and the cancel flag stay on the caller's thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/damaged_copy.h"
#include "knowledge/run_control.h"
#include "knowledge/source.h"
#include "knowledge/utterance_text.h"

namespace besedka {
class FileSystem;
}

namespace besedka {

enum class RunStatus { kDone, kCancelled, kFailed };

struct ReadResult {
  RunStatus status = RunStatus::kDone;
  TeachingSource source;      // when kDone
  std::string error;  // when kFailed: "chat.json: line 12: ..." (the name as given)
};

// Reads one file to teach from: in is the file's content (a file opened
// from its path, or standard input), name the file as the person named it
// (UTF-8, for the source and messages), size its size in bytes when known
// (for the progress), else 0. The kind is recognised from the content:
// JSON with a "messages" or "chats" list is a Telegram export; lines in
// WhatsApp's form, a WhatsApp chat; the log's count or transcript lines,
// besedka's log; any other text, a plain dialogue. Content that is not text
// (NUL bytes, control characters) or JSON that is broken or no Telegram
// export fails.
ReadResult ReadSource(std::istream& in, const std::string& name, std::uint64_t size,
                      const RunControl& control = {});

struct TeachOptions {
  // Teach only the answers of this person (name or Telegram id, letter case
  // aside), in the files that name people; empty: everybody's. Plain
  // dialogues and besedka's log name nobody, and are taught whole.
  std::string speaker;
  // Do everything but the save.
  bool dry_run = false;
  KeyRule key_rule;
};

struct TeachResult {
  RunStatus status = RunStatus::kDone;
  std::string error;  // when kFailed, one line for the person

  std::uint64_t pairs_read = 0;     // (what was said, its answer), both with text
  std::uint64_t keys_added = 0;     // new key lines
  std::uint64_t replies_added = 0;  // replies written, on new lines and old
  std::uint64_t replies_known = 0;  // already under their key, or taught twice
  // Keys taught (new, or with new replies) that a key above them, one that
  // they hold, answers in their place when they are typed.
  std::uint64_t keys_hidden = 0;
  PassCounts passed_over{};         // messages and pairs, by reason (the
                                    // sources' counts included)
  // Files that name people, none of them the speaker asked for; and files
  // that name nobody, taught whole although a speaker was asked for.
  std::vector<std::string> without_speaker;
  std::vector<std::string> speaker_not_named;

  // The knowledge file's lines that were changed or added (numbers from 0),
  // and their text after the run (Windows-1251); listed only on a dry run.
  std::vector<std::pair<int, std::string>> changed_lines;
  // The hidden keys and the keys that hide them, by line as above; listed
  // only on a dry run.
  struct HiddenKey {
    int line;
    std::string key;
    int by_line;
    std::string by_key;
  };
  std::vector<HiddenKey> hidden;

  // The knowledge file, found cut (its Rich Text groups never close), kept
  // as it was before the save over it, whatever the run's status
  // (LineStore::SaveToFile).
  std::vector<KeptCopy> kept_copies;
};

// Teaches Base\Words.Dat, through files, what the sources hold (see the
// head of this file). Fails, writing nothing, when a speaker was asked for
// and no file that names people has them (the error lists whom they name),
// or when the knowledge file cannot be read or written (the line store's
// message: "Cannot open file Base\Words.Dat", "Cannot create file ...",
// "Failed to Save Stream (Base\Words.Dat: No space left on device)").
// Nothing is written when nothing is new.
TeachResult Teach(FileSystem& files, const std::vector<TeachingSource>& sources,
                  const TeachOptions& options, const RunControl& control = {});

}  // namespace besedka
