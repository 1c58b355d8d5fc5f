// The Rich Text control words the reader acts on.
#pragma once

#include <cstdint>
#include <string_view>

namespace besedka::rich_text {

enum class Word : std::uint8_t {
  kUnknown,  // formatting and everything else: ignored
  // Line ends.
  kPar,    // ends the line
  kBreak,  // ends the line when text is pending
  // Characters.
  kTab,
  kEmdash,
  kEndash,
  kBullet,
  kLquote,
  kRquote,
  kLdblquote,
  kRdblquote,
  kSpace,
  // Unicode characters and their fallback.
  kU,
  kUc,
  // Fonts and code pages.
  kF,
  kPlain,
  kDeff,
  kFontTable,
  kFcharset,
  kCpg,
  kAnsi,
  kMac,
  kPc,
  kPca,
  kAnsicpg,
  // Binary data that follows the word.
  kBin,
  // A destination whose content is no text of the document.
  kSkipDestination,
  // Text written twice, {\upr{ANSI text}{\*\ud{Unicode text}}}: \upr opens
  // the pair, \ud the Unicode twin.
  kUpr,
  kUd,
};

// What a control word (its letters, without backslash or parameter) means to
// the reader. \par and \u followed by a number, the words of nearly every
// line and character, are told by the token reader itself; \u alone means
// nothing.
Word LookUpWord(std::string_view name);

}  // namespace besedka::rich_text
