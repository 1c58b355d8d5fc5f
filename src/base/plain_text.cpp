// Splitting plain text into lines at CR LF, lone LF and lone CR.
#include "base/plain_text.h"

#include <cstring>

namespace besedka {

std::vector<std::string> SplitPlainText(std::string_view content) {
  LineCollector collector;
  PlainTextReader reader(collector);
  reader.Feed(content);
  reader.Finish();
  return std::move(collector.lines);
}

void PlainTextReader::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  if (p == end) return;
  if (after_cr_ && *p == '\n') ++p;
  after_cr_ = false;
  // The next CR and the next LF at or after the current position, each
  // found once by memchr, so the split stays linear and fast.
  auto find = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  const char* next_cr = find(p, '\r');
  const char* next_lf = find(p, '\n');
  while (p < end) {
    if (next_cr < p) next_cr = find(p, '\r');
    if (next_lf < p) next_lf = find(p, '\n');
    const char* stop = next_cr < next_lf ? next_cr : next_lf;
    if (stop == end) {
      pending_.append(p, end);
      return;
    }
    if (pending_.empty()) {
      sink_.Line(std::string_view(p, static_cast<std::size_t>(stop - p)));
    } else {
      pending_.append(p, stop);
      sink_.Line(pending_);
      pending_.clear();
    }
    p = stop + 1;
    if (*stop == '\r') {
      if (p == end) {
        after_cr_ = true;
      } else if (*p == '\n') {
        ++p;
      }
    }
  }
}

void PlainTextReader::Finish() {
  if (!pending_.empty()) sink_.Line(pending_);
  pending_.clear();
  after_cr_ = false;
}

}  // namespace besedka
