// The dialogue engine's facade: everything a front end (the window, the
// terminal, the benchmarks, the fuzz targets) asks of the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/line_store.h"
#include "engine/chat_view.h"
#include "engine/conversation_state.h"
#include "engine/dialogue_state.h"
#include "engine/phrase_base_store.h"

namespace besedka {

class FileSystem;
class RandomSource;
class DateTimeSource;

// What a Say command did.
struct SayOutcome {
  bool completed = false;  // shown and recorded: the input line is cleared
  bool farewell = false;   // a farewell: the front end starts the farewell
  std::string error;       // the message that stopped the turn, or empty;
                           // then the input line keeps the phrase
  // Files of the phrase base found cut, kept as they were beside them before
  // the turn saved over them (LineStore::SaveToFile).
  std::vector<KeptCopy> kept_copies;
};

// What an idle tick did.
struct IdleOutcome {
  bool remarked = false;  // a red line was added to the chat view
  std::string error;      // the message that stopped the tick, or empty
};

// What a command without a reply did (start-up loads, Exit).
struct CommandOutcome {
  std::string error;  // the message that stopped it, or empty
  std::vector<KeptCopy> kept_copies;  // as a turn's (SayOutcome)
  bool ok() const { return error.empty(); }
};

// What the loading sequence did.
struct LoadOutcome {
  int learned = 0;    // key lines of the knowledge file: its line count less one
  std::string error;  // the message that stopped it, or empty
  bool ok() const { return error.empty(); }
};

class Dialogue {
 public:
  // The three collaborators must outlive the dialogue.
  Dialogue(FileSystem& files, RandomSource& random, DateTimeSource& clock);

  // Window creation: loads "Base\Words.dat" into the main working store.
  CommandOutcome LoadKnowledge();

  // The loading sequence: loads "Base\Words.Dat" into the main working store
  // and counts its key lines.
  LoadOutcome CountLearnedPhrases();

  // The Say command for the input line's text (Windows-1251). An empty text
  // does nothing at all. Otherwise the whole turn runs under the phrase
  // base's lock; a load or save that fails stops it: nothing of the turn is
  // shown or recorded, the previous reply and the idle count keep their
  // values, files saved earlier in the turn stay saved, and the error says
  // why.
  SayOutcome Say(std::string_view input_line);

  // One tick of the one-second idle timer: after 60 to 90 ticks without a
  // turn, a random line of "Base\Pause.Dat" is added to the chat view in red.
  // A remark never reaches the transcript and leaves the previous reply alone.
  IdleOutcome IdleTick();

  // "Новый диалог": empties the chat view and the transcript; the dialogue
  // state and the files are left alone.
  void NewDialogue();

  // "Выход": appends the log block to "Base\Log.Tovrel". On success the front
  // end closes; on failure it stays open.
  CommandOutcome Exit();

  // The same commands for a conversation held outside the dialogue: its
  // state, chat view and transcript stand in for the dialogue's own during
  // the call, and hold what the call left in them afterwards.
  SayOutcome Say(ConversationState& conversation, std::string_view input_line);
  IdleOutcome IdleTick(ConversationState& conversation);
  CommandOutcome Exit(ConversationState& conversation);

  // Whether each Say makes what it learned durable before it returns (the
  // default), or leaves that to the caller's CommitLearning, so that turns
  // taken one after another share one sync (a service's group commit).
  // Matters only over a journal.
  void SetCommitEachTurn(bool commit) { commit_each_turn_ = commit; }

  // Makes what the turns' saves staged in the journal durable, when the
  // files are kept with one; throws the line store's StoreError when it
  // cannot.
  void CommitLearning();

  const ChatView& Chat() const { return chat_; }
  const LineStore& Transcript() const { return transcript_; }
  const DialogueState& State() const { return state_; }
  DialogueState& MutableState() { return state_; }

 private:
  class ConversationSwap;

  FileSystem& files_;
  RandomSource& random_;
  DateTimeSource& clock_;
  DialogueState state_;
  bool commit_each_turn_ = true;
  ChatView chat_;
  // The main working store: the knowledge file, the fixed reply lists, the
  // idle remarks and, on exit, the log, each loaded as it is needed.
  PhraseBaseStore main_store_;
  // The second working store: the question and statement lists, and the
  // knowledge file counted on exit.
  PhraseBaseStore second_store_;
  // Takes the files kept by the working stores' saves.
  std::vector<KeptCopy> TakeKeptCopies();

  LineStore transcript_;
};

}  // namespace besedka
