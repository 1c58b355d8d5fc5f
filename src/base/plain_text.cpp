// Splitting plain text into lines at CR LF, lone LF and lone CR.
#include "base/plain_text.h"

#include <cstring>

namespace besedka {

std::vector<std::string> SplitPlainText(std::string_view content) {
  std::vector<std::string> lines;
  if (content.empty()) return lines;
  const char* const begin = content.data();
  const char* const end = begin + content.size();
  // The next CR and the next LF at or after the current position, each
  // found once by memchr, so the split stays linear and fast.
  auto find = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  const char* p = begin;
  const char* next_cr = find(p, '\r');
  const char* next_lf = find(p, '\n');
  while (p < end) {
    if (next_cr < p) next_cr = find(p, '\r');
    if (next_lf < p) next_lf = find(p, '\n');
    const char* stop = next_cr < next_lf ? next_cr : next_lf;
    lines.emplace_back(p, stop);
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
}

}  // namespace besedka
