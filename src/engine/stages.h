// The reply stages of a turn, in the order the Say command calls them, and
// the values they share while the turn runs.
#pragma once

#include <string>

#include "engine/dialogue_state.h"

namespace besedka {

class PhraseBaseStore;
class RandomSource;

// The values that live for one Say command only; each starts empty.
struct Turn {
  std::string phrase;            // the input, CapitalizeFirst then RepairEnd
  std::string prev_user_line;    // the chat view's line Count-2 at the turn's start
  std::string prev_reply_upper;  // the previous turn's reply, uppercased
};

// What the stages work on during one Say command.
struct TurnContext {
  DialogueState& state;
  Turn& turn;
  // The main working store: whichever of the knowledge file and the fixed
  // reply lists a stage loads into it.
  PhraseBaseStore& main_store;
  // The second working store: the question or the statement list.
  PhraseBaseStore& second_store;
  RandomSource& random;
};

// Every stage may throw StoreError from a load or a save; the turn then stops
// where it stands.

// A phrase equal to prev_user_line is answered with a random line of
// "Base\Povtor.Dat". Returns whether it answered.
bool RepeatStage(TurnContext& context);

// The first abuse-list entry that the scanner finds in input_upper answers the
// turn with a random line of "Base\X.Dat". Returns whether it answered.
bool AbuseStage(TurnContext& context);

// Throws the die (one draw); on 1, 3, 4 or 5 a phrase of 110 characters or
// more is answered with a random line of "Base\BigString.Dat". Returns
// whether it answered.
bool LongInputStage(TurnContext& context);

// Answers with a random reply of the first key line of "Base\Words.Dat"
// whose key the scanner finds in input_upper. Returns whether it answered.
bool LookupStage(TurnContext& context);

// Always answers from "Base\W1.Dat" (a question) or "Base\W2.Dat" and may
// file the phrase into the list chosen by prev_reply. Returns whether learning
// follows.
bool FallbackStage(TurnContext& context);

// Adds the phrase, uppercased, as a new key of "Base\Words.Dat" and records it
// as a reply under the key equal to prev_reply_upper.
void LearnStage(TurnContext& context);

// The reply of a random line of the store: one draw with n = Count, so line 0
// can be drawn and an empty store gives the empty text.
std::string RandomLine(const PhraseBaseStore& store, RandomSource& random);

}  // namespace besedka
