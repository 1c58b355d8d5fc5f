// The abuse filter: every entry of the abuse list is sought in the input.
#include "base/base_files.h"
#include "engine/fixed_lists.h"
#include "engine/phrase_base_store.h"
#include "engine/scanner.h"
#include "engine/stages.h"

namespace besedka {

bool AbuseStage(TurnContext& context) {
  const std::vector<std::string>& entries = AbuseList();
  // Line 0 of the list is never scanned; the first entry found ends the scan.
  bool found = false;
  for (std::size_t i = 1; i < entries.size() && !found; ++i) {
    found = ScanInput(context.state.input_upper, entries[i]);
  }
  if (!found) return false;
  context.main_store.LoadFromFile(kAbuseFile);
  context.state.reply = RandomLine(context.main_store, context.random);
  return true;
}

}  // namespace besedka
