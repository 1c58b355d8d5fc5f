// Reading the paragraphs of a Rich Text document, as any program may have
// written it, into Windows-1251 lines: from the whole document at once or
// from pieces of it as they arrive.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include "base/code_pages.h"
#include "base/cp1251.h"
#include "base/rich_text.h"
#include "base/rich_text_keywords.h"

namespace besedka {
namespace {

// Groups nested deeper than this share the state of the deepest stored one;
// real documents stay far below it, and it bounds the memory a malformed
// document can take.
constexpr std::size_t kMaxStoredDepth = 1000;

// The most of the document one text run reads: the line buffer is made
// large enough for it before the run, so it never outgrows the longest line
// by more than this.
constexpr std::size_t kRunLimit = 64 * 1024;

// A token cut by the end of a piece is completed with this many bytes of
// the next piece at a time.
constexpr std::size_t kJoinBytes = 64;

// The only token that can be cut and still be longer than this is a control
// word with an absurdly long name or number; it is then shortened to one
// that means the same.
constexpr std::size_t kCarryLimit = 64;

// A name longer than every control word the reader knows (the longest has
// 18 letters) is unknown; a cut word keeps this many of its letters.
constexpr std::size_t kKeptNameLetters = 33;

enum class Destination : std::uint8_t {
  kText,       // the document's text
  kFontTable,  // font definitions: numbers, charsets, code pages
  kSkip,       // nothing in it is text
};

struct GroupState {
  std::int32_t fallback_length = 1;  // \ucN: characters that follow \uN
  std::int32_t font = -1;            // \fN; -1: the document's default font
  Destination destination = Destination::kText;
};

constexpr std::array<std::uint8_t, 256> MakeHexTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& value : table) value = 0xFF;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}
constexpr std::array<std::uint8_t, 256> kHex = MakeHexTable();

// The two digits of \'hh in one step: the high digit's value times 16 and
// the low digit's value, each 0x100 when the byte is no hex digit, so that
// their OR is the byte, or 0x100 and more when either digit is bad.
constexpr std::array<std::uint16_t, 256> MakeHexDigitTable(int shift) {
  std::array<std::uint16_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = kHex[c] < 16 ? static_cast<std::uint16_t>(kHex[c] << shift) : 0x100;
  }
  return table;
}
constexpr std::array<std::uint16_t, 256> kHexHigh = MakeHexDigitTable(4);
constexpr std::array<std::uint16_t, 256> kHexLow = MakeHexDigitTable(0);

// The values of the hex-digit OR above that a text run leaves to the
// general path: a bad digit, or a CR or LF, which ends the line.
constexpr std::array<bool, 512> MakeEscapeStopTable() {
  std::array<bool, 512> table{};
  for (int v = 0x100; v < 512; ++v) table[v] = true;
  table['\r'] = table['\n'] = true;
  return table;
}
constexpr std::array<bool, 512> kEscapeStops = MakeEscapeStopTable();

// Bytes that are plain ASCII text: everything below 0x80 except the three
// characters Rich Text reserves and the line breaks, which it ignores.
constexpr std::array<bool, 256> MakePlainTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x80; ++c) table[c] = true;
  table['\\'] = table['{'] = table['}'] = table['\r'] = table['\n'] = false;
  return table;
}
constexpr std::array<bool, 256> kPlain = MakePlainTable();

// Bytes that stand for a character of their own: plain ASCII and raw 8-bit
// bytes, the latter in the current code page.
constexpr std::array<bool, 256> MakeRawTextTable() {
  std::array<bool, 256> table = kPlain;
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kRawText = MakeRawTextTable();

constexpr bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Bytes after the letters "par" that end the word without a parameter.
constexpr std::array<bool, 256> MakeParEndTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    table[c] = !IsLetter(b) && !IsDigit(b) && b != '-';
  }
  return table;
}
constexpr std::array<bool, 256> kParEnds = MakeParEndTable();

#if defined(__SSE2__)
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
__attribute__((target("ssse3"))) char* PackBytes(const unsigned char* values, unsigned mask, char* out) {
  const __m128i all = _mm_load_si128(reinterpret_cast<const __m128i*>(values));
  const Packing& low = kPackings[mask & 0xFF];
  const Packing& high = kPackings[(mask >> 8) & 0xFF];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(all, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low.positions.data()))));
  out += low.count;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(_mm_srli_si128(all, 8),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high.positions.data()))));
  return out + high.count;
}

const bool kCanPackBytes = [] {
  __builtin_cpu_init();  // this runs among the static initializers
  return __builtin_cpu_supports("ssse3") != 0;
}();

// Sixteen bytes of text at once, as the program's own files hold it: plain
// characters, raw 8-bit bytes, \'hh escapes (the last may run three bytes
// past the sixteen) and raw line breaks. Stops before the first byte that
// is none of these: a brace, another control word or symbol, a bad escape
// or one of CR or LF. Needs 19 readable bytes at p, and room for 16 at w.
// decode is the current code page; identity: it changes no byte. spill
// marks the bytes at p that are the end of the last block's last escape,
// and on return those after the sixteen that are the end of this block's.
// Gives how many of the sixteen bytes it read: fewer when it stopped.
unsigned TextBlock(const unsigned char* p, char*& w, const char* decode, bool identity, unsigned& spill) {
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
  const __m128i escape = _mm_andnot_si128(
      _mm_or_si128(equal(value, '\r'), equal(value, '\n')),
      _mm_and_si128(_mm_and_si128(backslash, equal(load(p + 1), '\'')), _mm_and_si128(valid_high, valid_low)));
  const auto escapes = static_cast<unsigned>(_mm_movemask_epi8(escape));
  const auto backslashes = static_cast<unsigned>(_mm_movemask_epi8(backslash));
  const auto braces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(equal(bytes, '{'), equal(bytes, '}'))));
  const auto line_breaks =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(equal(bytes, '\r'), equal(bytes, '\n'))));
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
#endif

struct FontEntry {
  int code_page = 0;          // 0: the document's code page
  bool explicit_cpg = false;  // set by \cpgN, which outranks \fcharsetN
};

// The same control word with a name and number of bounded length: the
// letters past kKeptNameLetters cannot make it a known word, and a number of
// more than ten digits is clamped whatever its digits are.
void ShortenControlWord(std::string& word) {
  std::size_t i = 1;  // past the backslash
  while (i < word.size() && IsLetter(static_cast<unsigned char>(word[i]))) ++i;
  std::string shortened = word.substr(0, std::min(i, 1 + kKeptNameLetters));
  if (i < word.size() && word[i] == '-') shortened += word[i++];
  std::size_t digits = i;
  while (digits + 1 < word.size() && word[digits] == '0') ++digits;  // leading zeros
  std::string_view number = std::string_view(word).substr(digits);
  shortened += number.size() > 10 ? std::string_view("9999999999") : number;
  word = std::move(shortened);
}

}  // namespace

// One pass over the document with an explicit stack of group states; no
// recursion, every byte looked at a bounded number of times. The bytes come
// in pieces: a token that may go on past the end of a piece (a control word
// and its number, \'hh, \uN and what follows it) is left unread until the
// next piece shows where it ends, and binary data is skipped across pieces.
class RichTextReader::Parser {
 public:
  explicit Parser(LineSink& sink) : sink_(sink) {
    for (int c = 0; c < 0x80; ++c) decode_[c] = static_cast<char>(c);
  }

  void Feed(std::string_view piece) {
    while (!piece.empty() && !done_ && !finished_) {
      if (carry_.empty()) {
        const std::size_t used = Parse(piece.data(), piece.size(), false);
        if (!done_) {
          carry_.assign(piece.substr(used));
          if (carry_.size() > kCarryLimit) ShortenControlWord(carry_);
        }
        return;
      }
      // The cut token, with enough of this piece to finish it.
      const std::size_t old = carry_.size();
      const std::size_t take = std::min(piece.size(), kJoinBytes);
      carry_.append(piece.data(), take);
      const std::size_t used = Parse(carry_.data(), carry_.size(), false);
      if (used >= old) {
        piece.remove_prefix(used - old);
        carry_.clear();
      } else {
        carry_.erase(0, used);
        if (carry_.size() > kCarryLimit) ShortenControlWord(carry_);
        piece.remove_prefix(take);
      }
    }
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (!done_ && !carry_.empty()) Parse(carry_.data(), carry_.size(), true);
    carry_.clear();
    if (line_size_ > 0) EndLine();
  }

 private:
  // Reads [data, data + size) as far as whole tokens go and tells how many
  // bytes it took. Unless final, a token that may go on past the end stays
  // unread and changes nothing.
  std::size_t Parse(const char* data, std::size_t size, bool final) {
    p_ = reinterpret_cast<const unsigned char*>(data);
    end_ = p_ + size;
    final_ = final;
    const unsigned char* const begin = p_;
    if (binary_left_ > 0) SkipBinary();
    if (!started_) {
      while (p_ < end_ && *p_ != '{') ++p_;
      started_ = p_ < end_;
    }
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (c == '{') {
        ++p_;
        OpenGroup();
      } else if (c == '}') {
        ++p_;
        if (!CloseGroup()) {  // the document's outermost group ended
          done_ = true;
          break;
        }
      } else if (Top().destination == Destination::kText && skip_ == 0 &&
                 (c != '\\' || (end_ - p_ >= 2 && p_[1] == '\''))) {
        const unsigned char* before = p_;
        TextRun();
        if (p_ == before) {  // a hex escape of CR or LF, or a broken one
          ++p_;
          if (!ControlSequence()) {
            p_ = before;
            break;
          }
        }
      } else if (c == '\\') {
        const unsigned char* before = p_;
        ++p_;
        if (!ControlSequence()) {
          p_ = before;
          break;
        }
      } else if (c == '\r' || c == '\n') {
        ++p_;
      } else if (Top().destination != Destination::kText) {
        while (p_ < end_ && kPlain[*p_]) ++p_;
        if (p_ < end_ && *p_ >= 0x80) ++p_;
      } else {  // a fallback character of \uN
        --skip_;
        ++p_;
      }
    }
    return static_cast<std::size_t>(p_ - begin);
  }

  // True when the rest of the token is not yet in sight: the piece ends at
  // q and more of the document may follow.
  bool Cut(const unsigned char* q) const { return q == end_ && !final_; }

  GroupState& Top() { return stack_.back(); }

  void OpenGroup() {
    skip_ = 0;
    if (stack_.size() >= kMaxStoredDepth) {
      ++unstored_depth_;
    } else if (stack_.empty()) {
      stack_.emplace_back();
    } else {
      stack_.push_back(stack_.back());
    }
  }

  // False when the outermost group has closed.
  bool CloseGroup() {
    skip_ = 0;
    if (unstored_depth_ > 0) {
      --unstored_depth_;
      return true;
    }
    stack_.pop_back();
    return !stack_.empty();
  }

  // After a backslash. False, having changed nothing, when the sequence is
  // cut by the end of the piece.
  bool ControlSequence() {
    if (p_ == end_) return final_;
    const unsigned char c = *p_;
    if (IsLetter(c)) return ControlWord();
    if (c == '\'') {
      ++p_;
      return HexByte();
    }
    ++p_;
    if (Top().destination == Destination::kText && skip_ > 0) {
      --skip_;
      return true;
    }
    switch (c) {
      case '*':
        // Marks a destination to skip when the reader does not know it;
        // this reader takes no text from any of them.
        Top().destination = Destination::kSkip;
        return true;
      case '\r':
      case '\n':
        // A backslash before a line break is a paragraph mark.
        if (Top().destination == Destination::kText) EndLine();
        return true;
      default:
        break;
    }
    if (Top().destination != Destination::kText) return true;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        EmitByte(static_cast<char>(c));
        return true;
      case '~':  // no-break space
        EmitByte('\xA0');
        return true;
      case '_':  // non-breaking hyphen
        EmitByte('-');
        return true;
      default:  // \- (an optional hyphen, invisible) and unknown symbols
        return true;
    }
  }

  // After \'. False when the digits may go on in the next piece.
  bool HexByte() {
    if (Cut(p_)) return false;
    int value = -1;
    if (p_ < end_ && kHex[*p_] < 16) {
      if (Cut(p_ + 1)) return false;
      value = kHex[*p_++];
      if (p_ < end_ && kHex[*p_] < 16) value = value * 16 + kHex[*p_++];
    }
    if (Top().destination != Destination::kText) return true;
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    if (value >= 0) EmitByte(Decode(static_cast<unsigned char>(value)));
    return true;
  }

  // Text: plain characters, raw 8-bit bytes and \'hh escapes, with the
  // line breaks of the source between them, paragraph marks and \uN read in
  // one tight loop that stops at anything else. Most of a document is text
  // of this kind. It never reads a token that the end of the piece cuts,
  // but stops before it and leaves it to the general path.
  void TextRun() {
    const char* const decode = DecodeTable();
    const unsigned char* p = p_;
    const unsigned char* const end = end_;
    const bool final = final_;
    const std::int32_t fallback_length = Top().fallback_length;
    const unsigned char* const limit =
        static_cast<std::size_t>(end - p) > kRunLimit ? p + kRunLimit : end;
    // Every byte read gives at most one byte of text.
    Reserve(line_size_ + static_cast<std::size_t>(limit - p));
    char* w = line_.get() + line_size_;
    char* first = w;
#if defined(__SSE2__)
    const unsigned char* blocks_from = p;
#endif
    while (p < limit) {
#if defined(__SSE2__)
      // Not at a control word or symbol: blocks stop at those at once.
      if (p >= blocks_from && limit - p >= 16 && end - p >= 19 && (p[0] != '\\' || p[1] == '\'')) {
        const unsigned char* const before = p;
        // Block after block, each starting where the last began plus 16,
        // so that no block waits for the one before it.
        unsigned spill = 0;
        do {
          const unsigned length = TextBlock(p, w, decode, decode_is_identity_, spill);
          p += length;
          if (length < 16) break;
        } while (limit - p >= 16 && end - p >= 19);
        if (spill != 0) p += 32 - static_cast<unsigned>(__builtin_clz(spill));
        // Text where blocks read little (\uN between short runs, symbols
        // ...) goes on a while without them.
        if (p - before < 8) blocks_from = p + 64;
        if (p >= limit) break;
        // What stopped the blocks is read below.
      }
#endif
      const unsigned char c = *p;
      if (kRawText[c]) {
        *w++ = decode[c];
        ++p;
        continue;
      }
      if (c == '\r' || c == '\n') {
        ++p;
        continue;
      }
      if (c != '\\') break;
      if (end - p >= 4 && p[1] == '\'') {
        const unsigned value = kHexHigh[p[2]] | kHexLow[p[3]];
        if (kEscapeStops[value]) break;  // a line end, left to EmitByte, or bad digits
        *w++ = decode[value];
        p += 4;
        continue;
      }
      if (end - p >= 5 && p[1] == 'p' && p[2] == 'a' && p[3] == 'r' && kParEnds[p[4]]) {
        p += p[4] == ' ' ? 5 : 4;
        line_size_ = static_cast<std::size_t>(w - line_.get());
        EndLine();
        w = first = line_.get();
        continue;
      }
      if (end - p >= 3 && p[1] == 'u' && (IsDigit(p[2]) || p[2] == '-')) {
        // \uN as other programs write every character: decoded here, with
        // its fallback, unless it needs the general path (a surrogate, a
        // line break, an absurd number, a fallback that is no text).
        const unsigned char* q = p + 2;
        const bool negative = *q == '-';
        if (negative) ++q;
        long value = 0;
        int digits = 0;
        while (q < end && IsDigit(*q) && digits < 7) {
          value = value * 10 + (*q++ - '0');
          ++digits;
        }
        if (digits == 0 || (q == end && !final) || (q < end && IsDigit(*q))) break;
        if (negative) value = 65536 - value;
        if (value < 0x20 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) break;
        if (q < end && *q == ' ') ++q;
        *w++ = UnicodeToCp1251(static_cast<char32_t>(value));
        std::int32_t skip = fallback_length;
        while (skip > 0 && q < end) {
          const unsigned char f = *q;
          if (f == '\r' || f == '\n') {
            ++q;
            continue;
          }
          if (kRawText[f]) {
            ++q;
          } else if (f == '\\' && end - q >= 4 && q[1] == '\'' && kHex[q[2]] < 16 && kHex[q[3]] < 16) {
            q += 4;
          } else {
            break;
          }
          --skip;
        }
        p = q;
        if (skip > 0) {
          skip_ = skip;  // the rest of the fallback is left to the general path
          break;
        }
        continue;
      }
      break;
    }
    if (w != first) {
      after_cr_ = false;
      after_high_surrogate_ = false;
    }
    line_size_ = static_cast<std::size_t>(w - line_.get());
    p_ = p;
  }

  // After the backslash, at the first letter. False when the name, the
  // number or the delimiter after them may go on in the next piece.
  bool ControlWord() {
    const unsigned char* name = p_;
    const unsigned char* q = p_;
    while (q < end_ && IsLetter(*q)) ++q;
    if (Cut(q)) return false;
    const std::string_view word(reinterpret_cast<const char*>(name), static_cast<std::size_t>(q - name));
    const unsigned char* after = q;  // where the word ends without a number
    bool has_parameter = false;
    std::int64_t parameter = 0;
    const bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    if (Cut(q)) return false;
    if (q < end_ && IsDigit(*q)) {
      // Every digit belongs to the word; an absurd value is clamped.
      constexpr std::int64_t kLimit = std::int64_t{1} << 31;
      while (q < end_ && IsDigit(*q)) {
        if (parameter < kLimit) parameter = parameter * 10 + (*q - '0');
        ++q;
      }
      if (Cut(q)) return false;
      if (negative) parameter = -parameter;
      if (parameter < std::numeric_limits<std::int32_t>::min())
        parameter = std::numeric_limits<std::int32_t>::min();
      if (parameter > std::numeric_limits<std::int32_t>::max())
        parameter = std::numeric_limits<std::int32_t>::max();
      after = q;
      has_parameter = true;
    }
    p_ = after;
    if (p_ < end_ && *p_ == ' ') ++p_;  // the delimiter belongs to the word
    Dispatch(LookUpRichTextWord(word), has_parameter, static_cast<std::int32_t>(parameter));
    return true;
  }

  void SkipBinary() {
    const auto n = std::min(binary_left_, static_cast<std::size_t>(end_ - p_));
    p_ += n;
    binary_left_ -= n;
  }

  void Dispatch(RichTextWord word, bool has_parameter, std::int32_t parameter) {
    using W = RichTextWord;
    const Destination destination = Top().destination;
    if (word == W::kBin) {
      // Binary data, whatever group it stands in; never text.
      if (has_parameter && parameter > 0) {
        binary_left_ = static_cast<std::size_t>(parameter);
        SkipBinary();
      }
      if (destination == Destination::kText && skip_ > 0) --skip_;
      return;
    }
    if (destination == Destination::kSkip) return;
    if (destination == Destination::kFontTable) {
      FontTableWord(word, has_parameter, parameter);
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (word) {
      case W::kPar:
        EndLine();
        return;
      case W::kBreak:
        if (line_size_ > 0) EndLine();
        return;
      case W::kTab:
        EmitByte('\t');
        return;
      case W::kEmdash:
        EmitByte('\x97');
        return;
      case W::kEndash:
        EmitByte('\x96');
        return;
      case W::kBullet:
        EmitByte('\x95');
        return;
      case W::kLquote:
        EmitByte('\x91');
        return;
      case W::kRquote:
        EmitByte('\x92');
        return;
      case W::kLdblquote:
        EmitByte('\x93');
        return;
      case W::kRdblquote:
        EmitByte('\x94');
        return;
      case W::kSpace:  // en, em and quarter-em spaces: the code page has none
        EmitByte(' ');
        return;
      case W::kU:
        if (has_parameter) {
          UnicodeCharacter(parameter);
          skip_ = Top().fallback_length;
        }
        return;
      case W::kUc:
        if (has_parameter) Top().fallback_length = std::max(parameter, 0);
        return;
      case W::kF:
        if (has_parameter) Top().font = parameter;
        return;
      case W::kPlain:  // resets the character formatting, the font included
        Top().font = -1;
        return;
      case W::kDeff:
        if (has_parameter) default_font_ = parameter;
        ++fonts_version_;
        return;
      case W::kFontTable:
        Top().destination = Destination::kFontTable;
        return;
      case W::kAnsi:
        SetCharacterSet(1252);
        return;
      case W::kMac:
        SetCharacterSet(10000);
        return;
      case W::kPc:
        SetCharacterSet(437);
        return;
      case W::kPca:
        SetCharacterSet(850);
        return;
      case W::kAnsicpg:
        if (has_parameter) {
          document_code_page_ = parameter;
          code_page_declared_ = true;
          ++fonts_version_;
        }
        return;
      case W::kSkipDestination:
        Top().destination = Destination::kSkip;
        return;
      default:
        return;
    }
  }

  // \ansi, \mac, \pc and \pca name the document's character set; \ansicpgN,
  // which usually follows \ansi, names its code page exactly and wins.
  void SetCharacterSet(int code_page) {
    if (code_page_declared_) return;
    document_code_page_ = code_page;
    ++fonts_version_;
  }

  void FontTableWord(RichTextWord word, bool has_parameter, std::int32_t parameter) {
    using W = RichTextWord;
    if (!has_parameter && word != W::kSkipDestination) return;
    switch (word) {
      case W::kF:
        defining_font_ = parameter;
        fonts_[parameter] = FontEntry{};
        break;
      case W::kFcharset:
        if (auto it = fonts_.find(defining_font_); it != fonts_.end() && !it->second.explicit_cpg) {
          it->second.code_page = CharsetCodePage(parameter);
        }
        break;
      case W::kCpg:
        if (auto it = fonts_.find(defining_font_); it != fonts_.end()) {
          it->second = FontEntry{parameter, true};
        }
        break;
      case W::kSkipDestination:  // \panose, \falt, \fontemb ... in an entry
        Top().destination = Destination::kSkip;
        return;
      default:
        return;
    }
    ++fonts_version_;
  }

  // The Windows-1251 byte of every byte of the current font's code page:
  // bytes below 0x80 are themselves, the others '?' when that code page is
  // not known here.
  const char* DecodeTable() {
    const int font = Top().font >= 0 ? Top().font : default_font_;
    if (font != cached_font_ || fonts_version_ != cached_version_) {
      int code_page = document_code_page_;
      if (auto it = fonts_.find(font); it != fonts_.end() && it->second.code_page != 0) {
        code_page = it->second.code_page;
      }
      static constexpr std::array<char, 128> kUnknown = [] {
        std::array<char, 128> unknown{};
        unknown.fill('?');
        return unknown;
      }();
      const char* high = HighBytesToCp1251(code_page);
      if (high == nullptr) high = kUnknown.data();
      if (high != decoded_high_) {
        std::memcpy(decode_.data() + 0x80, high, 0x80);
        decoded_high_ = high;
        decode_is_identity_ = true;
        for (int c = 0x80; c < 0x100; ++c) {
          if (static_cast<unsigned char>(decode_[c]) != c) decode_is_identity_ = false;
        }
      }
      cached_font_ = font;
      cached_version_ = fonts_version_;
    }
    return decode_.data();
  }

  char Decode(unsigned char byte) { return DecodeTable()[byte]; }

  void UnicodeCharacter(std::int32_t parameter) {
    // Rich Text keeps \u to a signed 16-bit value: negative N means N+65536.
    std::int64_t code_point = parameter;
    if (code_point < 0) code_point += 65536;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF && after_high_surrogate_) {
      after_high_surrogate_ = false;  // the pair's '?' is already out
      return;
    }
    if (code_point < 0 || code_point > 0x10FFFF) {
      EmitByte('?');
      return;
    }
    EmitByte(UnicodeToCp1251(static_cast<char32_t>(code_point)));
    // A character past U+FFFF comes as a surrogate pair; it has no
    // Windows-1251 form, and gives one '?' for both halves.
    if (code_point >= 0xD800 && code_point <= 0xDBFF) after_high_surrogate_ = true;
  }

  // A decoded character. A CR, LF or CR LF that arrives as a character
  // (\'0d, \u10 ...) ends the line, so no line ever holds a line break.
  void EmitByte(char byte) {
    if (byte == '\r') {
      EndLine();
      after_cr_ = true;
      return;
    }
    if (byte == '\n') {
      if (after_cr_) {
        after_cr_ = false;
      } else {
        EndLine();
      }
      return;
    }
    after_cr_ = false;
    after_high_surrogate_ = false;
    Reserve(line_size_ + 1);
    line_[line_size_++] = byte;
  }

  void EndLine() {
    sink_.Line(std::string_view(line_.get(), line_size_));
    line_size_ = 0;
    after_cr_ = false;
    after_high_surrogate_ = false;
  }

  // Room for size bytes of the line being read.
  void Reserve(std::size_t size) {
    if (size <= line_capacity_) return;
    const std::size_t capacity = std::max(size, 2 * line_capacity_);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (line_size_ > 0) std::memcpy(grown.get(), line_.get(), line_size_);
    line_ = std::move(grown);
    line_capacity_ = capacity;
  }

  LineSink& sink_;

  // The bytes being read: part of a piece, or the cut token with the start
  // of the next piece.
  const unsigned char* p_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool final_ = false;  // nothing follows end_

  std::string carry_;  // a token cut by the end of the last piece
  bool started_ = false;   // the document's first "{" has come
  bool done_ = false;      // its outermost group has closed
  bool finished_ = false;  // Finish has been called
  std::size_t binary_left_ = 0;  // bytes of \binN data still to skip

  std::vector<GroupState> stack_;
  std::size_t unstored_depth_ = 0;  // groups open beyond kMaxStoredDepth
  std::int32_t skip_ = 0;           // fallback characters of \uN still to skip

  int document_code_page_ = 1252;  // Rich Text's default, the \ansi set
  bool code_page_declared_ = false;
  int default_font_ = -1;
  std::int32_t defining_font_ = -1;
  std::unordered_map<std::int32_t, FontEntry> fonts_;
  unsigned fonts_version_ = 0;  // changes whenever a code page may change
  int cached_font_ = -2;
  unsigned cached_version_ = ~0u;
  std::array<char, 256> decode_{};  // see DecodeTable
  const char* decoded_high_ = nullptr;
  bool decode_is_identity_ = false;  // Windows-1251 text: decode_ changes nothing

  // The line being read.
  std::unique_ptr<char[]> line_;
  std::size_t line_size_ = 0;
  std::size_t line_capacity_ = 0;
  bool after_cr_ = false;
  bool after_high_surrogate_ = false;
};

RichTextReader::RichTextReader(LineSink& sink) : parser_(std::make_unique<Parser>(sink)) {}

RichTextReader::~RichTextReader() = default;

void RichTextReader::Feed(std::string_view piece) { parser_->Feed(piece); }

void RichTextReader::Finish() { parser_->Finish(); }

bool IsRichText(std::string_view content) {
  std::size_t i = 0;
  while (i < content.size() &&
         (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n')) {
    ++i;
  }
  return content.substr(i).starts_with("{\\rtf");
}

std::vector<std::string> ReadRichTextLines(std::string_view content) {
  LineCollector collector;
  RichTextReader reader(collector);
  reader.Feed(content);
  reader.Finish();
  return std::move(collector.lines);
}

}  // namespace besedka
