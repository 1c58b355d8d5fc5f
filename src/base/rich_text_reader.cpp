// Reading the paragraphs of a Rich Text document, as any program may have
// written it, into Windows-1251 lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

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

// Bytes that are plain ASCII text: everything below 0x80 except the three
// characters Rich Text reserves and the line breaks, which it ignores.
constexpr std::array<bool, 256> MakePlainTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x80; ++c) table[c] = true;
  table['\\'] = table['{'] = table['}'] = table['\r'] = table['\n'] = false;
  return table;
}
constexpr std::array<bool, 256> kPlain = MakePlainTable();

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

struct FontEntry {
  int code_page = 0;       // 0: the document's code page
  bool explicit_cpg = false;  // set by \cpgN, which outranks \fcharsetN
};

// One pass over the document with an explicit stack of group states; no
// recursion, every byte looked at a bounded number of times.
class Reader {
 public:
  explicit Reader(std::string_view content)
      : p_(reinterpret_cast<const unsigned char*>(content.data())),
        end_(p_ + content.size()),
        line_(new char[content.size() + 1]) {}

  std::vector<std::string> Read() {
    while (p_ < end_ && *p_ != '{') ++p_;
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (c == '{') {
        ++p_;
        OpenGroup();
      } else if (c == '}') {
        ++p_;
        if (!CloseGroup()) break;  // the document's outermost group ended
      } else if (Top().destination == Destination::kText && skip_ == 0 &&
                 (c != '\\' || (end_ - p_ >= 2 && p_[1] == '\''))) {
        const unsigned char* before = p_;
        TextRun();
        if (p_ == before) {  // a hex escape of CR or LF, or a broken one
          ++p_;
          ControlSequence();
        }
      } else if (c == '\\') {
        ++p_;
        ControlSequence();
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
    if (line_size_ > 0) EndLine();
    return std::move(lines_);
  }

 private:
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

  void ControlSequence() {
    if (p_ == end_) return;
    const unsigned char c = *p_;
    if (IsLetter(c)) {
      ControlWord();
      return;
    }
    ++p_;
    if (c == '\'') {
      HexByte();
      return;
    }
    if (Top().destination == Destination::kText && skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '*':
        // Marks a destination to skip when the reader does not know it;
        // this reader takes no text from any of them.
        Top().destination = Destination::kSkip;
        return;
      case '\r':
      case '\n':
        // A backslash before a line break is a paragraph mark.
        if (Top().destination == Destination::kText) EndLine();
        return;
      default:
        break;
    }
    if (Top().destination != Destination::kText) return;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        EmitByte(static_cast<char>(c));
        return;
      case '~':  // no-break space
        EmitByte('\xA0');
        return;
      case '_':  // non-breaking hyphen
        EmitByte('-');
        return;
      default:  // \- (an optional hyphen, invisible) and unknown symbols
        return;
    }
  }

  void HexByte() {
    int value = -1;
    if (p_ < end_ && kHex[*p_] < 16) {
      value = kHex[*p_++];
      if (p_ < end_ && kHex[*p_] < 16) value = value * 16 + kHex[*p_++];
    }
    if (Top().destination != Destination::kText) return;
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (value < 0) return;
    EmitByte(Decode(static_cast<unsigned char>(value)));
  }

  // Text: plain characters, raw 8-bit bytes and \'hh escapes, with the
  // line breaks of the source between them, read in one tight loop that
  // stops at anything else. Most of a document is text of this kind.
  void TextRun() {
    const char* const table = HighTable();
    const unsigned char* p = p_;
    char* const first = line_.get() + line_size_;
    char* w = first;
    while (p < end_) {
      const unsigned char c = *p;
      if (kPlain[c]) {
        *w++ = static_cast<char>(c);
        ++p;
      } else if (c >= 0x80) {
        *w++ = table[c - 0x80];
        ++p;
      } else if (c == '\r' || c == '\n') {
        ++p;
      } else if (c == '\\' && end_ - p >= 4 && p[1] == '\'') {
        const unsigned high = kHex[p[2]];
        const unsigned low = kHex[p[3]];
        if ((high | low) >= 16) break;
        const unsigned value = high * 16 + low;
        if (value >= 0x80) {
          *w++ = table[value - 0x80];
        } else if (value == '\r' || value == '\n') {
          break;  // a line end, left to EmitByte
        } else {
          *w++ = static_cast<char>(value);
        }
        p += 4;
      } else if (c == '\\' && end_ - p >= 3 && p[1] == 'u' && (IsDigit(p[2]) || p[2] == '-')) {
        // \uN as other programs write every character: decoded here, with
        // its fallback, unless it needs the general path (a surrogate, a
        // line break, an absurd number, a fallback that is no text).
        const unsigned char* q = p + 2;
        const bool negative = *q == '-';
        if (negative) ++q;
        long value = 0;
        int digits = 0;
        while (q < end_ && IsDigit(*q) && digits < 7) {
          value = value * 10 + (*q++ - '0');
          ++digits;
        }
        if (digits == 0 || (q < end_ && IsDigit(*q))) break;
        if (negative) value = 65536 - value;
        if (value < 0x20 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) break;
        if (q < end_ && *q == ' ') ++q;
        *w++ = UnicodeToCp1251(static_cast<char32_t>(value));
        std::int32_t skip = Top().fallback_length;
        while (skip > 0 && q < end_) {
          const unsigned char f = *q;
          if (f == '\r' || f == '\n') {
            ++q;
            continue;
          }
          if (kPlain[f] || f >= 0x80) {
            ++q;
          } else if (f == '\\' && end_ - q >= 4 && q[1] == '\'' && kHex[q[2]] < 16 && kHex[q[3]] < 16) {
            q += 4;
          } else {
            break;
          }
          --skip;
        }
        p = q;
        if (skip > 0 && q < end_) {
          skip_ = skip;  // the rest of the fallback is left to the general path
          break;
        }
      } else {
        break;
      }
    }
    if (w != first) {
      after_cr_ = false;
      after_high_surrogate_ = false;
    }
    line_size_ += static_cast<std::size_t>(w - first);
    p_ = p;
  }

  void ControlWord() {
    const unsigned char* name = p_;
    while (p_ < end_ && IsLetter(*p_)) ++p_;
    const std::string_view word(reinterpret_cast<const char*>(name),
                                static_cast<std::size_t>(p_ - name));
    bool has_parameter = false;
    std::int64_t parameter = 0;
    const unsigned char* q = p_;
    const bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    if (q < end_ && IsDigit(*q)) {
      // Every digit belongs to the word; an absurd value is clamped.
      constexpr std::int64_t kLimit = std::int64_t{1} << 31;
      while (q < end_ && IsDigit(*q)) {
        if (parameter < kLimit) parameter = parameter * 10 + (*q - '0');
        ++q;
      }
      if (negative) parameter = -parameter;
      if (parameter < std::numeric_limits<std::int32_t>::min())
        parameter = std::numeric_limits<std::int32_t>::min();
      if (parameter > std::numeric_limits<std::int32_t>::max())
        parameter = std::numeric_limits<std::int32_t>::max();
      p_ = q;
      has_parameter = true;
    }
    if (p_ < end_ && *p_ == ' ') ++p_;  // the delimiter belongs to the word
    Dispatch(LookUpRichTextWord(word), has_parameter, static_cast<std::int32_t>(parameter));
  }

  void Dispatch(RichTextWord word, bool has_parameter, std::int32_t parameter) {
    using W = RichTextWord;
    const Destination destination = Top().destination;
    if (word == W::kBin) {
      // Binary data, whatever group it stands in; never text.
      if (has_parameter && parameter > 0) {
        const auto left = static_cast<std::size_t>(end_ - p_);
        p_ += std::min(static_cast<std::size_t>(parameter), left);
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

  // The Windows-1251 bytes of 0x80..0xFF in the code page of the current
  // font; all '?' when that code page is not known here.
  const char* HighTable() {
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
      const char* table = HighBytesToCp1251(code_page);
      cached_table_ = table != nullptr ? table : kUnknown.data();
      cached_font_ = font;
      cached_version_ = fonts_version_;
    }
    return cached_table_;
  }

  char Decode(unsigned char byte) {
    if (byte < 0x80) return static_cast<char>(byte);
    return HighTable()[byte - 0x80];
  }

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
    line_[line_size_++] = byte;
  }

  void EndLine() {
    lines_.emplace_back(line_.get(), line_size_);
    line_size_ = 0;
    after_cr_ = false;
    after_high_surrogate_ = false;
  }

  const unsigned char* p_;
  const unsigned char* const end_;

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
  const char* cached_table_ = nullptr;

  std::vector<std::string> lines_;
  // The line being read. No character takes less than one byte of the
  // document, so a line never outgrows the document's size: the buffer
  // needs no checks, and only as much of it as the longest line is ever
  // touched.
  std::unique_ptr<char[]> line_;
  std::size_t line_size_ = 0;
  bool after_cr_ = false;
  bool after_high_surrogate_ = false;
};

}  // namespace

bool IsRichText(std::string_view content) {
  std::size_t i = 0;
  while (i < content.size() &&
         (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n')) {
    ++i;
  }
  return content.substr(i).starts_with("{\\rtf");
}

std::vector<std::string> ReadRichTextLines(std::string_view content) {
  return Reader(content).Read();
}

}  // namespace besedka
