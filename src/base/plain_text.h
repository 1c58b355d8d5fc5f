// Reading the plain-text form of the phrase base files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/line_sink.h"

namespace besedka {

// The lines of a plain-text file: CR LF, a lone LF and a lone CR each end a
// line. A line break at the very end ends the last line and starts no new
// one, so a second line break there gives an empty last line; an empty
// content gives no lines. All other bytes are kept as they are.
std::vector<std::string> SplitPlainText(std::string_view content);

// The same lines from content that arrives in pieces split anywhere, a CR LF
// pair included: each line goes to the sink as soon as its break is seen.
class PlainTextReader {
 public:
  explicit PlainTextReader(LineSink& sink) : sink_(sink) {}

  void Feed(std::string_view piece);
  // The content has ended: an unfinished last line goes to the sink.
  void Finish();

 private:
  LineSink& sink_;
  std::string pending_;     // the start of a line that began in an earlier piece
  bool after_cr_ = false;  // the last byte seen was a CR, so an LF now is its pair
};

}  // namespace besedka
