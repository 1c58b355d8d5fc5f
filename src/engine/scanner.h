// The phrase scanner: the one way a word (an abuse entry or a key) is matched
// against the uppercased input.
#pragma once

#include <string_view>

namespace besedka {

// Whether word occurs in input by the single forward pass: every input
// character is compared exactly once, with the word character that would
// extend the running match, or with the first word character when none runs.
// A mismatch ends the running match and that input character is not tried
// again as a new start, so АБ is not found in ААБ. Comparison is bytewise and
// exact. An empty word or an empty input is never found (the pipeline gives
// neither).
bool ScanInput(std::string_view input, std::string_view word);

}  // namespace besedka
