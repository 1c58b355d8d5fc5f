// The Exit command's block in the conversation log, built with the same line
// store operations, in the same order, as the log has always been written.
#include "log/conversation_log.h"

#include <string>

#include "text/cp1251.h"
#include "base/line_store.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

constexpr std::string_view kLogFile = "Base\\Log.Tovrel";
constexpr std::string_view kWordsFile = "Base\\Words.dat";

const std::string& DateLabel() {
  static const std::string label = Utf8ToCp1251("Дата - ");
  return label;
}

const std::string& TimeLabel() {
  static const std::string label = Utf8ToCp1251("Время -");
  return label;
}

const std::string& CountLabel() {
  static const std::string label =
      Utf8ToCp1251("//Загружено фраз выученных программой: ");
  return label;
}

}  // namespace

void AppendLogBlock(LineStore& log_store, LineStore& words_store,
                    const LineStore& transcript, DateTimeSource& clock) {
  const std::string indent(22, ' ');

  log_store.LoadFromFile(kLogFile);
  // Loaded only to count the learned phrases as they stand now.
  words_store.LoadFromFile(kWordsFile);

  log_store.Add("");
  log_store.Add(std::string(80, '-'));
  log_store.Add(indent + std::string(30, '_'));
  // The date is read first, then the time, as two separate readings.
  std::string date_time_line =
      indent + DateLabel() + clock.ShortDate();
  date_time_line += "   |   " + TimeLabel() + clock.LongTime();
  log_store.Add(date_time_line);
  log_store.Add(indent + std::string(30, '~'));

  log_store.Add(CountLabel() + std::to_string(words_store.Count() - 1));

  // One Add for the whole transcript: its text ends in CR LF, which leaves an
  // empty last line (also for an empty transcript); that line goes again.
  log_store.Add(transcript.GetTextStr());
  log_store.Delete(log_store.Count() - 1);

  log_store.Add(std::string(53, '='));
  log_store.SaveToFile(kLogFile);
}

}  // namespace besedka
