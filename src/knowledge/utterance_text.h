// What an utterance read from a chat or a dialogue becomes in the knowledge
// file: its text as a reply, and the key it is found by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// The longest key or reply taught, in characters: the input line holds 255
// characters, so a longer key could never be found, and a longer reply is
// more than anyone could have typed to the program.
inline constexpr std::size_t kLongestTaughtText = 255;

// Appends the Windows-1251 text of an utterance given as UTF-8 to out:
// - every run of white space (blanks, tabs, line breaks, no-break and other
//   Unicode spaces) becomes one blank, and none stands at either end;
// - emoji (pictographs, dingbats, their skin tones and other modifiers) count
//   as white space, so "да😂нет" keeps its two words; the invisible marks
//   around them and in right-to-left text (variation selectors, joiners,
//   direction marks, soft hyphens) are dropped;
// - ";" becomes ",", since ";" ends a reply wherever it stands in a line;
// - a character Windows-1251 lacks, and a byte that is not UTF-8, becomes "?";
// - the dash that opens a line of dialogue in books ("— Привет") goes.
// When out already holds text, the utterance is joined to it as the next
// sentence of one message: after a blank, with a full stop before it when
// the text ends in a letter or digit.
void AppendUtteranceText(std::string_view utf8, std::string& out);

// The utterance text of Windows-1251 text (as a Rich Text or Windows-1251
// file gives it).
std::string Cp1251UtteranceText(std::string_view cp1251);

// Whether a Windows-1251 byte is a letter (Latin or Cyrillic) or a digit.
bool IsWordCharacter(char c);

// Whether the text says something: a letter or digit outside links
// (words that start with http://, https:// or www., or hold ://). Empty
// text, punctuation, smileys such as ")))" and a bare link say nothing.
bool HasWords(std::string_view text);

// Why a pair of utterances teaches nothing: the key rule's verdicts.
enum class KeyProblem {
  kNone,
  kNoWords,     // what was said has no letters or digits outside links
  kTooShort,    // fewer words or letters than a key needs
  kTooLong,     // longer than the input line holds
  kLatin,       // Latin letters, which the program finds in one case only
  kLink,        // a link, which nobody types
  kCaret,       // a "^", which would end the key early
};

// The rule that makes a phrase a key (see TaughtKey). Two words of ten
// letters ("Доброе утро", "Спокойной ночи") are no more often found inside
// unrelated phrases than three: on everyday dialogue, both rules let 5 of
// 3,822 phrases that only share words with the taught ones be answered
// from them.
struct KeyRule {
  int least_words = 2;
  int least_letters = 10;
};

struct TaughtKeyResult {
  std::string key;  // Windows-1251, when problem is kNone
  KeyProblem problem = KeyProblem::kNone;
};

// The key under which the answers to an utterance (utterance text, as
// AppendUtteranceText makes it) are taught: the text from its first letter
// or digit to its last, Russian letters uppercased (CyrUpper), so that the
// lookup, which uppercases what is typed and finds a key anywhere in it,
// finds the phrase typed in any letter case, with or without its end
// punctuation, quotes or smileys. A phrase becomes a key only when it holds
// at least rule.least_words words and rule.least_letters letters and digits
// (a short key would be found inside unrelated phrases, even inside longer
// words), no Latin letters, no link and no "^", and is no longer than
// kLongestTaughtText.
TaughtKeyResult TaughtKey(std::string_view text, const KeyRule& rule = {});

}  // namespace besedka
