// Reading the paragraphs of a Rich Text document, as any program may have
// written it, into Windows-1251 lines: from the whole document at once or
// from pieces of it as they arrive.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "text/code_pages.h"
#include "text/cp1251.h"
#include "rich_text/rich_text.h"
#include "rich_text/rich_text_keywords.h"
#include "rich_text/rich_text_tokens.h"
#include "rich_text/rich_text_vector.h"

namespace besedka {
namespace {

using rich_text::Token;
using rich_text::TokenKind;

// Groups nested deeper than this share the state of the deepest stored one;
// real documents stay far below it, and it bounds the memory a malformed
// document can take.
constexpr std::size_t kMaxStoredDepth = 1000;

// The most of the document one vector run reads: the line buffer is made
// large enough for it before the run, so it never outgrows the longest line
// by more than this.
constexpr std::size_t kVectorRunLimit = 64 * 1024;

// After a vector run that read little, text is read without them for this
// many bytes, twice as many after each such run up to the longest.
constexpr std::size_t kShortestVectorPause = 64;
constexpr std::size_t kLongestVectorPause = 4096;

// A token cut by the end of a piece is completed with this many bytes of
// the next piece at a time.
constexpr std::size_t kJoinBytes = 64;

enum class Destination : std::uint8_t {
  kText,       // the document's text
  kFontTable,  // font definitions: numbers, charsets, code pages
  kSkip,       // nothing in it is text
  // Text written twice, {\upr{ANSI text}{\*\ud{Unicode text}}}, where it
  // stands in the text: the group of \upr (kTwins) and each group right
  // inside it (kTwin) hold no text until \ud makes its group text again, so
  // the Unicode twin is read, once, as readers that know \upr show it.
  // Deeper groups of the ANSI twin are skipped.
  kTwins,
  kTwin,
};

struct GroupState {
  std::int32_t fallback_length = 1;  // \ucN: characters that follow \uN
  std::int32_t font = -1;            // \fN; -1: the document's default font
  Destination destination = Destination::kText;
};

struct FontEntry {
  int code_page = 0;          // 0: the document's code page
  bool explicit_cpg = false;  // set by \cpgN, which outranks \fcharsetN
};

}  // namespace

// One pass over the document with an explicit stack of group states; no
// recursion, every byte looked at a bounded number of times. The bytes come
// in pieces: a token that may go on past the end of a piece (a control word
// and its number, \'hh, a backslash) is left unread until the next piece
// shows where it ends, and binary data is skipped across pieces.
class RichTextReader::Parser {
 public:
  Parser(LineSink& sink, RichTextRuns runs)
      : sink_(sink), vector_runs_(runs == RichTextRuns::kVector && rich_text::HasVectorTextRuns()) {
    for (int c = 0; c < 0x80; ++c) decode_[c] = static_cast<char>(c);
  }

  void Feed(std::string_view piece) {
    while (!piece.empty() && !done_ && !finished_) {
      if (carry_.empty()) {
        const std::size_t used = Parse(piece.data(), piece.size(), false);
        if (!done_) {
          carry_.assign(piece.substr(used));
          BoundCarry();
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
        BoundCarry();
        piece.remove_prefix(take);
      }
    }
  }

  bool Closed() const { return done_; }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (!done_ && !carry_.empty()) Parse(carry_.data(), carry_.size(), true);
    carry_.clear();
    if (line_size_ > 0) EndLine();
  }

 private:
  void BoundCarry() {
    if (carry_.size() > rich_text::kLongestCutToken) rich_text::ShortenCutControlWord(carry_);
  }

  // Reads [data, data + size) as far as whole tokens go and tells how many
  // bytes it took. Unless final, a token that may go on past the end stays
  // unread and changes nothing.
  std::size_t Parse(const char* data, std::size_t size, bool final) {
    p_ = reinterpret_cast<const unsigned char*>(data);
    end_ = p_ + size;
    const unsigned char* const begin = p_;
    if (binary_left_ > 0) SkipBinary();
    if (!started_) {
      while (p_ < end_ && *p_ != '{') ++p_;
      started_ = p_ < end_;
    }
    vector_from_ = p_;
    while (p_ < end_) {
      // Text goes through TextRun, which gives back the first token that is
      // no text; in other destinations every token comes here.
      Token token;
      if (!stack_.empty() && Top().destination == Destination::kText) {
        token = TextRun(final);
        if (p_ == end_) break;
      } else {
        token = rich_text::ReadToken(p_, end_, final);
      }
      if (token.kind == TokenKind::kCut) break;
      p_ = token.end;
      if (!Take(token)) {
        done_ = true;
        break;
      }
    }
    return static_cast<std::size_t>(p_ - begin);
  }

  GroupState& Top() { return stack_.back(); }

  // Any token but those of the document's text, which TextRun takes (in
  // other destinations those are ignored). False when the document's
  // outermost group has closed.
  bool Take(const Token& token) {
    switch (token.kind) {
      case TokenKind::kOpen:
        OpenGroup();
        return true;
      case TokenKind::kClose:
        return CloseGroup();
      case TokenKind::kWord:
        Dispatch(token.word, token.has_parameter, token.value);
        return true;
      case TokenKind::kSymbol:
        Symbol(token.value);
        return true;
      default:  // text in a destination that holds none
        return true;
    }
  }

  void OpenGroup() {
    skip_ = 0;
    if (stack_.size() >= kMaxStoredDepth) {
      ++unstored_depth_;
      return;
    }
    GroupState state = stack_.empty() ? GroupState{} : stack_.back();
    if (state.destination == Destination::kTwins) {
      state.destination = Destination::kTwin;
    } else if (state.destination == Destination::kTwin) {
      state.destination = Destination::kSkip;
    }
    stack_.push_back(state);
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

  // Takes the tokens of a text run, keeping the line being written in
  // registers; the parser's members are brought up to date (Sync) before
  // anything that uses them, and read back (Reload) after. Any token that
  // is no text stops the run, and is kept for the general path.
  struct RunHandler {
    Parser& parser;
    const char* const decode;
    const std::int32_t fallback_length;
    std::int32_t skip;
    char* w;
    char* w_end;
    char* written;                   // the end of what the flags after_cr_ ... knew of
    rich_text::TokenRecorder other;  // the token that stopped the run
    bool stop = false;

    void Sync() {
      if (w != written) {
        parser.after_cr_ = false;
        parser.after_high_surrogate_ = false;
      }
      parser.line_size_ = static_cast<std::size_t>(w - parser.line_.get());
    }
    void Reload() {
      w = written = parser.line_.get() + parser.line_size_;
      w_end = parser.line_.get() + parser.line_capacity_;
    }
    void Room(std::size_t n) {
      if (static_cast<std::size_t>(w_end - w) >= n) return;
      Sync();
      parser.Reserve(parser.line_size_ + n);
      Reload();
    }

    void Text(const unsigned char* from, const unsigned char* end) {
      if (skip > 0) {
        const auto skipped =
            std::min(static_cast<std::size_t>(skip), static_cast<std::size_t>(end - from));
        from += skipped;
        skip -= static_cast<std::int32_t>(skipped);
      }
      Room(static_cast<std::size_t>(end - from));
      while (from < end) *w++ = decode[*from++];
    }
    void LineBreaks() {}
    void Hex(std::int32_t value) {
      if (skip > 0) {
        --skip;
        return;
      }
      if (value < 0) return;
      const char c = decode[value];
      if (c == '\r' || c == '\n') [[unlikely]] {
        Sync();
        parser.EmitByte(c);
        Reload();
        return;
      }
      Room(1);
      *w++ = c;
    }
    void Word(rich_text::Word word, bool has_parameter, std::int32_t parameter) {
      if (word == rich_text::Word::kU) {
        if (skip > 0) {
          --skip;
        } else if (has_parameter) {
          // Rich Text keeps \u to a signed 16-bit value: negative N means N+65536.
          const std::int32_t code_point = parameter < 0 ? parameter + 65536 : parameter;
          if (code_point >= 0x20 && code_point < 0xD800)
              [[likely]] {  // no line break, no surrogate
            Room(1);
            *w++ = UnicodeToCp1251(static_cast<char32_t>(code_point));
          } else {
            Sync();
            parser.UnicodeCharacter(parameter);
            Reload();
          }
          skip = fallback_length;
        }
      } else if (word == rich_text::Word::kPar) {
        if (skip > 0) {
          --skip;
        } else {
          Sync();
          parser.EndLine();
          Reload();
        }
      } else {
        other.Word(word, has_parameter, parameter);
        stop = true;
      }
    }
    void Open() {
      other.Open();
      stop = true;
    }
    void Close() {
      other.Close();
      stop = true;
    }
    void Symbol(std::int32_t c) {
      other.Symbol(c);
      stop = true;
    }
  };

  // The text of the document from p_ on, in the text destination: text
  // bytes, line breaks of the source, \'hh, \par and \uN with its
  // fallback, in one tight loop that, with vector runs, reads sixteen bytes
  // at a time where it can. Gives the first token of another kind, read but
  // not taken, with p_ at its start; kCut when a token is cut by the end of
  // the piece, p_ at its start, or when the bytes end, p_ at end_.
  Token TextRun(bool final) {
    const char* const decode = DecodeTable();
    const bool identity = decode_is_identity_;
    char* const w = line_.get() + line_size_;
    RunHandler run{*this, decode, Top().fallback_length, skip_, w, line_.get() + line_capacity_,
                   w,     {}};
    const unsigned char* p = p_;
    const unsigned char* const end = end_;
    const unsigned char* vector_from = vector_from_;
    while (p < end) {
      if (vector_runs_ && run.skip == 0 && p >= vector_from &&
          static_cast<std::size_t>(end - p) >= rich_text::kVectorRunMinimum &&
          (p[0] != '\\' || p[1] == '\'')) {
        const unsigned char* const before = p;
        const unsigned char* const limit =
            static_cast<std::size_t>(end - p) > kVectorRunLimit ? p + kVectorRunLimit : end;
        // Every byte read gives at most one byte of text.
        run.Room(static_cast<std::size_t>(limit - p));
        const rich_text::VectorRunEnd vector =
            rich_text::ReadVectorTextRun(p, limit, end, decode, identity, run.w);
        p = vector.in;
        run.w = vector.out;
        if (p - before < 8) {
          vector_from = p + vector_pause_;
          vector_pause_ = std::min(2 * vector_pause_, kLongestVectorPause);
        } else {
          vector_pause_ = kShortestVectorPause;
        }
        if (p == end) break;
      }
      const unsigned char* const next = rich_text::ReadToken(p, end, final, run);
      if (next == nullptr) break;
      if (run.stop) {
        run.other.token.end = next;
        break;
      }
      p = next;
      // The usual fallback, "?" or another plain character, skipped here
      // rather than as a token of its own.
      while (run.skip > 0 && p < end && rich_text::kTextByte[*p]) {
        ++p;
        --run.skip;
      }
    }
    run.Sync();
    skip_ = run.skip;
    p_ = p;
    vector_from_ = vector_from;
    return run.other.token;
  }

  // A control symbol: the byte after the backslash, -1 when none came.
  void Symbol(std::int32_t c) {
    if (c < 0) return;
    if (Top().destination == Destination::kText && skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '*':
        // Marks a destination to skip when the reader does not know it;
        // this reader takes no text from any of them, but for the Unicode
        // twin that {\*\ud ...} holds.
        if (Top().destination != Destination::kTwin) Top().destination = Destination::kSkip;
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

  void SkipBinary() {
    const auto n = std::min(binary_left_, static_cast<std::size_t>(end_ - p_));
    p_ += n;
    binary_left_ -= n;
  }

  void Dispatch(rich_text::Word word, bool has_parameter, std::int32_t parameter) {
    using W = rich_text::Word;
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
    if (destination == Destination::kTwins || destination == Destination::kTwin) {
      if (word == W::kUd && destination == Destination::kTwin)
        Top().destination = Destination::kText;
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (word) {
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
      case W::kUpr:
        Top().destination = Destination::kTwins;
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

  void FontTableWord(rich_text::Word word, bool has_parameter, std::int32_t parameter) {
    using W = rich_text::Word;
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
  const bool vector_runs_;  // text runs read sixteen bytes at a time
  // Text where vector runs read little (\uN between short runs, symbols
  // ...) is read without them up to vector_from_, a stretch that grows
  // while they go on reading little.
  const unsigned char* vector_from_ = nullptr;
  std::size_t vector_pause_ = kShortestVectorPause;

  // The bytes being read: part of a piece, or the cut token with the start
  // of the next piece.
  const unsigned char* p_ = nullptr;
  const unsigned char* end_ = nullptr;

  std::string carry_;            // a token cut by the end of the last piece
  bool started_ = false;         // the document's first "{" has come
  bool done_ = false;            // its outermost group has closed
  bool finished_ = false;        // Finish has been called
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

RichTextReader::RichTextReader(LineSink& sink, RichTextRuns runs)
    : parser_(std::make_unique<Parser>(sink, runs)) {}

RichTextReader::~RichTextReader() = default;

void RichTextReader::Feed(std::string_view piece) { parser_->Feed(piece); }

void RichTextReader::Finish() { parser_->Finish(); }

bool RichTextReader::Closed() const { return parser_->Closed(); }

bool IsRichText(std::string_view content) {
  std::size_t i = 0;
  while (i < content.size() &&
         (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n')) {
    ++i;
  }
  return content.substr(i).starts_with("{\\rtf");
}

std::vector<std::string> ReadRichTextLines(std::string_view content) {
  return ReadRichTextLines(content, RichTextRuns::kVector);
}

std::vector<std::string> ReadRichTextLines(std::string_view content, RichTextRuns runs) {
  LineCollector collector;
  RichTextReader reader(collector, runs);
  reader.Feed(content);
  reader.Finish();
  return std::move(collector.lines);
}

}  // namespace besedka
