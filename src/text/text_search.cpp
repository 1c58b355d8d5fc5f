// A substring search that compares two bytes of the text at sixteen places
// at once (SSE2, which every x86-64 processor has), the rest only where both
// match; elsewhere one place at a time.
#include "text/text_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace besedka {
namespace {

bool StandsAt(std::string_view haystack, std::string_view text, std::size_t at) {
  return std::memcmp(haystack.data() + at, text.data(), text.size()) == 0;
}

}  // namespace

std::size_t FindText(std::string_view haystack, std::string_view text, std::size_t from,
                     std::size_t first, std::size_t second) {
  if (text.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  if (from > haystack.size() || text.size() > haystack.size() - from) {
    return std::string_view::npos;
  }
  // The last place the text can start.
  const std::size_t last = haystack.size() - text.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i first_byte = _mm_set1_epi8(text[first]);
  const __m128i second_byte = _mm_set1_epi8(text[second]);
  for (; at + 16 <= last + 1; at += 16) {
    const auto* start = reinterpret_cast<const __m128i*>(haystack.data() + at);
    const __m128i firsts = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(start) + first));
    const __m128i seconds = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(start) + second));
    auto both = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(firsts, first_byte), _mm_cmpeq_epi8(seconds, second_byte))));
    while (both != 0) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(both));
      if (StandsAt(haystack, text, place)) return place;
      both &= both - 1;
    }
  }
#endif
  for (; at <= last; ++at) {
    if (haystack[at + first] == text[first] && haystack[at + second] == text[second] &&
        StandsAt(haystack, text, at)) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace besedka
