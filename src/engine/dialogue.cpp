// The Say command and the other commands of the dialogue engine.
#include "engine/dialogue.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/file_system.h"
#include "base/journaled_file_system.h"
#include "base/base_files.h"
#include "engine/fixed_lists.h"
#include "engine/normalize.h"
#include "engine/random_source.h"
#include "engine/stages.h"
#include "log/conversation_log.h"
#include "log/date_time_source.h"
#include "log/transcript.h"

namespace besedka {
namespace {

// The idle threshold is drawn anew on every tick, uniform over 60..90.
constexpr int kIdleThresholdRange = 90;
constexpr int kIdleThresholdMinimum = 60;

}  // namespace

Dialogue::Dialogue(FileSystem& files, RandomSource& random, DateTimeSource& clock)
    : files_(files), random_(random), clock_(clock), main_store_(files), second_store_(files) {}

CommandOutcome Dialogue::LoadKnowledge() {
  CommandOutcome outcome;
  try {
    main_store_.LoadFromFile(kWordsFileAtStartAndExit);
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  outcome.kept_copies = TakeKeptCopies();
  return outcome;
}

LoadOutcome Dialogue::CountLearnedPhrases() {
  LoadOutcome outcome;
  try {
    main_store_.LoadFromFile(kWordsFile);
    outcome.learned = main_store_.Count() - 1;
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

SayOutcome Dialogue::Say(std::string_view input_line) {
  SayOutcome outcome;
  if (input_line.empty()) return outcome;

  // Held to the end of the turn, so that another process never sees, or
  // overwrites, the phrase base between this turn's loads and saves.
  const std::unique_ptr<BaseLock> lock = files_.LockBase();

  try {
    random_.Reseed();

    Turn values;
    values.phrase.assign(input_line);
    state_.input_upper.assign(input_line);

    // With a single line in the chat view (an idle remark before the first
    // turn) line Count-2 is line -1, which reads as the empty text: nothing
    // counts as a repeat then.
    values.prev_user_line = chat_.Get(chat_.Count() - 2);

    state_.input_upper = CyrUpper(std::move(state_.input_upper));
    values.prev_reply_upper = CyrUpper(state_.prev_reply);
    values.phrase = RepairEnd(CapitalizeFirst(std::move(values.phrase)));

    TurnContext context{state_, values, main_store_, second_store_, random_};
    const bool answered = RepeatStage(context) || AbuseStage(context) ||
                          LongInputStage(context) || LookupStage(context);
    if (!answered && FallbackStage(context)) LearnStage(context);
    if (commit_each_turn_) CommitLearning();

    chat_.Add(values.phrase, Speaker::kUser);
    RecordUserLine(transcript_, values.phrase);
    chat_.Add(state_.reply, Speaker::kProgram);
    RecordReplyLine(transcript_, state_.reply);

    state_.prev_reply = state_.reply;
    state_.idle_ticks = 0;
    outcome.completed = true;

    // Against the input as typed and uppercased, from line 1: "АЛОХА" alone
    // is no farewell.
    const std::vector<std::string>& farewells = FarewellList();
    outcome.farewell = std::find(farewells.begin() + 1, farewells.end(),
                                 state_.input_upper) != farewells.end();
  } catch (const StoreError& error) {
    outcome.error = error.what();
    // What the turn saved before it stopped stays saved.
    try {
      if (commit_each_turn_) CommitLearning();
    } catch (const StoreError&) {
    }
  }
  outcome.kept_copies = TakeKeptCopies();
  return outcome;
}

void Dialogue::CommitLearning() {
  if (JournaledFileSystem* journal = files_.Journal()) journal->Commit();
}

IdleOutcome Dialogue::IdleTick() {
  IdleOutcome outcome;
  int threshold = 0;
  do {
    random_.Reseed();
    threshold = random_.Draw(kIdleThresholdRange) + 1;
  } while (threshold < kIdleThresholdMinimum);

  ++state_.idle_ticks;
  if (state_.idle_ticks < threshold) return outcome;

  try {
    main_store_.LoadFromFile(kPauseFile);
  } catch (const StoreError& error) {
    // The idle count stays where it is, so later ticks try again.
    outcome.error = error.what();
    return outcome;
  }
  state_.reply = RandomLine(main_store_, random_);
  chat_.Add(state_.reply, Speaker::kProgram);
  state_.idle_ticks = 0;
  outcome.remarked = true;
  return outcome;
}

void Dialogue::NewDialogue() {
  chat_.Clear();
  transcript_.Clear();
}

CommandOutcome Dialogue::Exit() {
  CommandOutcome outcome;
  const std::unique_ptr<BaseLock> lock = files_.LockBase();
  try {
    AppendLogBlock(main_store_.Raw(), second_store_.Raw(), transcript_, clock_);
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  outcome.kept_copies = TakeKeptCopies();
  return outcome;
}

std::vector<KeptCopy> Dialogue::TakeKeptCopies() {
  std::vector<KeptCopy> kept = main_store_.TakeKeptCopies();
  for (KeptCopy& copy : second_store_.TakeKeptCopies()) kept.push_back(std::move(copy));
  // A journal found damaged by a fold (at opening, in the background).
  if (JournaledFileSystem* journal = files_.Journal()) {
    for (KeptCopy& copy : journal->TakeKeptCopies()) kept.push_back(std::move(copy));
  }
  return kept;
}

// Swaps a conversation's part in for the lifetime of the object.
class Dialogue::ConversationSwap {
 public:
  ConversationSwap(Dialogue& dialogue, ConversationState& conversation)
      : dialogue_(dialogue), conversation_(conversation) {
    Swap();
  }
  ~ConversationSwap() { Swap(); }
  ConversationSwap(const ConversationSwap&) = delete;
  ConversationSwap& operator=(const ConversationSwap&) = delete;

 private:
  void Swap() {
    std::swap(dialogue_.state_, conversation_.state);
    std::swap(dialogue_.chat_, conversation_.chat);
    std::swap(dialogue_.transcript_, conversation_.transcript);
  }
  Dialogue& dialogue_;
  ConversationState& conversation_;
};

SayOutcome Dialogue::Say(ConversationState& conversation, std::string_view input_line) {
  const ConversationSwap swap(*this, conversation);
  return Say(input_line);
}

IdleOutcome Dialogue::IdleTick(ConversationState& conversation) {
  const ConversationSwap swap(*this, conversation);
  return IdleTick();
}

CommandOutcome Dialogue::Exit(ConversationState& conversation) {
  const ConversationSwap swap(*this, conversation);
  return Exit();
}

}  // namespace besedka
