// Runs of Rich Text read sixteen bytes at a time with SSE2, the packing of
// the characters found with SSSE3 where the processor has it.
#include "rich_text/rich_text_vector.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace besedka::rich_text {

#if defined(__SSE2__)
namespace {

// For each set of eight bytes (a bit mask), the positions of the bytes in
// it, first to last, and how many there are: a shuffle that packs them.
struct Packing {
  std::array<std::uint8_t, 8> positions;
  std::uint8_t count;
};

constexpr std::array<Packing, 256> MakePackings() {
  std::array<Packing, 256> packings{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    Packing& packing = packings[mask];
    packing.positions.fill(0x80);  // a zero byte
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) packing.positions[packing.count++] = static_cast<std::uint8_t>(bit);
    }
  }
  return packings;
}
constexpr std::array<Packing, 256> kPackings = MakePackings();

// The bytes of values that mask selects, packed at out with no gap; writes
// 16 bytes at out whatever the count. Gives the end of what it packed.
__attribute__((target("ssse3"))) char* PackBytes(const unsigned char* values, unsigned mask,
                                                 char* out) {
  const __m128i all = _mm_load_si128(reinterpret_cast<const __m128i*>(values));
  const Packing& low = kPackings[mask & 0xFF];
  const Packing& high = kPackings[(mask >> 8) & 0xFF];
  _mm_storel_epi64(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(all,
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low.positions.data()))));
  out += low.count;
  _mm_storel_epi64(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(_mm_srli_si128(all, 8),
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high.positions.data()))));
  return out + high.count;
}

const bool kCanPackBytes = [] {
  __builtin_cpu_init();  // this runs among the static initializers
  return __builtin_cpu_supports("ssse3") != 0;
}();

// Sixteen bytes of text at once: characters, raw line breaks and \'hh
// escapes (the last may run three bytes past the sixteen). Stops before the
// first byte that is none of these. Needs 19 readable bytes at p, and room
// for 16 at w. spill marks the bytes at p that are the end of the last
// block's last escape, and on return those after the sixteen that are the
// end of this block's. Gives how many of the sixteen bytes it read: fewer
// when it stopped.
unsigned TextBlock(const unsigned char* p, char*& w, const char* decode, bool identity,
                   unsigned& spill) {
  const auto load = [](const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  const auto equal = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // The value of each byte as a hex digit, 0 where it is none.
  const auto nibble = [](__m128i v, __m128i& valid) {
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    valid = _mm_or_si128(is_digit, is_letter);
    return _mm_or_si128(_mm_and_si128(is_digit, digit),
                        _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  };
  const __m128i bytes = load(p);
  __m128i valid_high;
  __m128i valid_low;
  const __m128i high = nibble(load(p + 2), valid_high);
  const __m128i low = nibble(load(p + 3), valid_low);
  // Both nibbles are below 16, so the 16-bit shift carries nothing across bytes.
  const __m128i value = _mm_or_si128(_mm_slli_epi16(high, 4), low);
  const __m128i backslash = equal(bytes, '\\');
  const __m128i escape =
      _mm_andnot_si128(_mm_or_si128(equal(value, '\r'), equal(value, '\n')),
                       _mm_and_si128(_mm_and_si128(backslash, equal(load(p + 1), '\'')),
                                     _mm_and_si128(valid_high, valid_low)));
  const auto escapes = static_cast<unsigned>(_mm_movemask_epi8(escape));
  const auto backslashes = static_cast<unsigned>(_mm_movemask_epi8(backslash));
  const auto braces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(equal(bytes, '{'), equal(bytes, '}'))));
  const auto line_breaks = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(equal(bytes, '\r'), equal(bytes, '\n'))));
  // An escape's digits are no backslash, so escapes never overlap.
  const unsigned covered = spill | escapes | escapes << 1 | escapes << 2 | escapes << 3;
  const unsigned stops = (backslashes & ~escapes) | braces;
  unsigned characters = escapes | (0xFFFFu & ~covered & ~backslashes & ~braces & ~line_breaks);
  unsigned length = 16;
  if (stops != 0) {
    // Every escape before the stop ends before it.
    length = static_cast<unsigned>(__builtin_ctz(stops));
    characters &= (1u << length) - 1;
    spill = 0;
  } else {
    spill = covered >> 16;
  }
  alignas(16) unsigned char values[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(values),
                  _mm_or_si128(_mm_and_si128(escape, value), _mm_andnot_si128(escape, bytes)));
  if (identity && kCanPackBytes) {
    w = PackBytes(values, characters, w);
  } else {
    char* out = w;
    for (; characters != 0; characters &= characters - 1) {
      *out++ = decode[values[__builtin_ctz(characters)]];
    }
    w = out;
  }
  return length;
}

}  // namespace

bool HasVectorTextRuns() { return true; }

VectorRunEnd ReadVectorTextRun(const unsigned char* p, const unsigned char* limit,
                               const unsigned char* end, const char* decode, bool identity,
                               char* out) {
  // Block after block, each starting where the last began plus 16, so that
  // no block waits for the one before it.
  unsigned spill = 0;
  while (limit - p >= 16 && static_cast<std::size_t>(end - p) >= kVectorRunMinimum) {
    const unsigned length = TextBlock(p, out, decode, identity, spill);
    p += length;
    if (length < 16) break;
  }
  if (spill != 0) p += 32 - static_cast<unsigned>(__builtin_clz(spill));
  return {p, out};
}

#else

bool HasVectorTextRuns() { return false; }

VectorRunEnd ReadVectorTextRun(const unsigned char* p, const unsigned char*, const unsigned char*,
                               const char*, bool, char* out) {
  return {p, out};
}

#endif

}  // namespace besedka::rich_text
