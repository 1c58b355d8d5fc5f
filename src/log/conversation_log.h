// The block that the Exit command appends to the conversation log.
#pragma once

#include <string_view>

namespace besedka {

// What the count of learned phrases is labelled with, in the status bar and,
// after "//", in the log block (UTF-8).
inline constexpr std::string_view kLearnedCountLabel = "Загружено фраз выученных программой: ";
inline constexpr std::string_view kLogCountLineStart = "//";

class DateTimeSource;
class LineStore;

// Loads "Base\Log.Tovrel" into log_store and "Base\Words.dat" into
// words_store, appends the block (rules, date and time, the count of learned
// phrases, the transcript, the closing rule) and saves the log. Throws
// StoreError at the first failure; the log file is then as it was.
void AppendLogBlock(LineStore& log_store, LineStore& words_store,
                    const LineStore& transcript, DateTimeSource& clock);

}  // namespace besedka
