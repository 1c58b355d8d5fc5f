// The Say command and the other commands of the dialogue engine.
#include "engine/dialogue.h"

#include <memory>

#include "base/file_system.h"
#include "engine/base_files.h"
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
    : files_(files), random_(random), clock_(clock), RichEdit2(files), RichEdit3(files) {}

CommandOutcome Dialogue::LoadKnowledge() {
  CommandOutcome outcome;
  try {
    RichEdit2.LoadFromFile(kWordsFileAtStart);
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

LoadOutcome Dialogue::CountLearnedPhrases() {
  LoadOutcome outcome;
  try {
    RichEdit2.LoadFromFile(kWordsFile);
    outcome.learned = RichEdit2.Count() - 1;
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
    values.Phrase.assign(input_line);
    state_.InputUpper.assign(input_line);

    // With a single line in the chat view (an idle remark before the first
    // turn) line Count-2 is line -1, which reads as the empty text: nothing
    // counts as a repeat then.
    values.PrevUserLine = chat_.Get(chat_.Count() - 2);

    state_.LineNo = 0;
    state_.CharNo = 0;

    state_.InputUpper = CyrUpper(std::move(state_.InputUpper));
    if (!state_.PrevReplyUpper.empty()) {
      state_.PrevReplyUpper = CyrUpper(std::move(state_.PrevReplyUpper));
    }
    values.Phrase = RepairEnd(CapitalizeFirst(std::move(values.Phrase)));
    values.PhraseUpper = values.Phrase;

    TurnContext turn{state_, values, RichEdit2, RichEdit3, random_};
    const bool answered = RepeatStage(turn) || AbuseStage(turn) ||
                          LongInputStage(turn) || LookupStage(turn);
    if (!answered && FallbackStage(turn)) LearnStage(turn);

    chat_.Add(values.Phrase, LineColour::kUser);
    RecordUserLine(RichEdit4, values.Phrase);
    chat_.Add(state_.Reply, LineColour::kReply);
    RecordReplyLine(RichEdit4, state_.Reply);

    state_.PrevReply = state_.Reply;
    state_.PrevReplyUpper = state_.Reply;
    state_.IdleTicks = 0;
    outcome.completed = true;

    // Against the input as typed and uppercased, from line 1: "АЛОХА" alone
    // is no farewell.
    const std::vector<std::string>& farewells = Memo2();
    const auto count = static_cast<std::int32_t>(farewells.size());
    for (state_.LineNo = 1; state_.LineNo < count; ++state_.LineNo) {
      if (state_.InputUpper == farewells[static_cast<std::size_t>(state_.LineNo)]) {
        outcome.farewell = true;
      }
    }
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

IdleOutcome Dialogue::IdleTick() {
  IdleOutcome outcome;
  int threshold = 0;
  do {
    random_.Reseed();
    threshold = random_.Draw(kIdleThresholdRange) + 1;
  } while (threshold < kIdleThresholdMinimum);

  ++state_.IdleTicks;
  if (state_.IdleTicks < threshold) return outcome;

  try {
    RichEdit2.LoadFromFile(kPauseFile);
  } catch (const StoreError& error) {
    // IdleTicks stays where it is, so later ticks try again.
    outcome.error = error.what();
    return outcome;
  }
  state_.Reply = RandomLine(RichEdit2, random_);
  chat_.Add(state_.Reply, LineColour::kReply);
  state_.IdleTicks = 0;
  outcome.remarked = true;
  return outcome;
}

void Dialogue::NewDialogue() {
  chat_.Clear();
  RichEdit4.Clear();
}

CommandOutcome Dialogue::Exit() {
  CommandOutcome outcome;
  const std::unique_ptr<BaseLock> lock = files_.LockBase();
  try {
    AppendLogBlock(RichEdit2.Raw(), RichEdit3.Raw(), RichEdit4, clock_);
  } catch (const StoreError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

}  // namespace besedka
