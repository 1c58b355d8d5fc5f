// The Exit command's block in the conversation log, built with the same line
// store operations, in the same order, as the log has always been written.
#include "log/conversation_log.h"

#include <string>

#include "text/cp1251.h"
#include "base/base_files.h"
#include "base/line_store.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

// The labels of the date and the time (UTF-8).
constexpr std::string_view kDateLabel = "Дата - ";
constexpr std::string_view kTimeLabel = "Время -";

}  // namespace

void AppendLogBlock(LineStore& log_store, LineStore& words_store,
                    const LineStore& transcript, DateTimeSource& clock) {
  const std::string indent(22, ' ');

  log_store.LoadFromFile(kLogFile);
  // Loaded only to count the learned phrases as they stand now.
  words_store.LoadFromFile(kWordsFileAtStartAndExit);

  log_store.Add("");
  log_store.Add(std::string(80, '-'));
  log_store.Add(indent + std::string(30, '_'));
  // The date is read first, then the time, as two separate readings.
  std::string date_time_line =
      indent + Cp1251Of<kDateLabel>() + clock.ShortDate();
  date_time_line += "   |   " + Cp1251Of<kTimeLabel>() + clock.LongTime();
  log_store.Add(date_time_line);
  log_store.Add(indent + std::string(30, '~'));

  log_store.Add(std::string(kLogCountLineStart) + Cp1251Of<kLearnedCountLabel>() +
                std::to_string(words_store.Count() - 1));

  // One Add for the whole transcript: its text ends in CR LF, which leaves an
  // empty last line (also for an empty transcript); that line goes again.
  log_store.Add(transcript.GetTextStr());
  log_store.Delete(log_store.Count() - 1);

  log_store.Add(std::string(53, '='));
  log_store.SaveToFile(kLogFile);
}

}  // namespace besedka
