// The abuse filter: every entry of the abuse list is sought in the input.
#include "engine/phrase_base_store.h"
#include "engine/base_files.h"
#include "engine/fixed_lists.h"
#include "engine/scanner.h"
#include "engine/stages.h"

namespace besedka {

bool AbuseStage(TurnContext& turn) {
  DialogueState& state = turn.state;
  const std::vector<std::string>& entries = Memo1();
  const auto count = static_cast<std::int32_t>(entries.size());
  bool found = false;
  for (state.LineNo = 1; state.LineNo < count; ++state.LineNo) {
    const std::string& entry = entries[static_cast<std::size_t>(state.LineNo)];
    state.CharNo = static_cast<std::int32_t>(entry.size());
    if (ScanInput(state.InputUpper, entry)) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  turn.RichEdit2.LoadFromFile(kAbuseFile);
  state.Reply = RandomLine(turn.RichEdit2, turn.random);
  return true;
}

}  // namespace besedka
