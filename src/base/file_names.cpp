// Comparing the program's file names, on every system.
#include "base/file_names.h"

namespace besedka {

bool SameFileName(std::string_view a, std::string_view b) {
  constexpr std::string_view kSeparators = "\\/";
  for (;;) {
    const std::size_t a_end = a.find_first_of(kSeparators);
    const std::size_t b_end = b.find_first_of(kSeparators);
    if (!SameNameIgnoringCase(a.substr(0, a_end), b.substr(0, b_end))) return false;
    if (a_end == std::string_view::npos || b_end == std::string_view::npos) return a_end == b_end;
    a.remove_prefix(a_end + 1);
    b.remove_prefix(b_end + 1);
  }
}

}  // namespace besedka
