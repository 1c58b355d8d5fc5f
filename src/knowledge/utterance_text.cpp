// The cleaning of an utterance and the key rule.
#include "knowledge/utterance_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "engine/normalize.h"
#include "knowledge/key_phrase.h"
#include "text/cp1251.h"
#include "text/text_encodings.h"

namespace besedka {
namespace {

enum class CharacterClass { kKept, kSpace, kEmoji, kDropped };

// Pictographs count as a space, so that the words on either side stay apart.
bool IsEmoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2190 && c <= 0x21FF) ||
         (c >= 0x2300 && c <= 0x23FF) || (c >= 0x25A0 && c <= 0x27BF) ||
         (c >= 0x2934 && c <= 0x2935) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x203C ||
         c == 0x2049 || c == 0x2139 || c == 0x24C2 || c == 0x3030 || c == 0x303D ||
         c == 0x3297 || c == 0x3299;
}

CharacterClass Classify(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x20 || c == 0xA0 ||
      c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
      c == 0x202F || c == 0x205F || c == 0x3000) {
    return CharacterClass::kSpace;
  }
  if (IsEmoji(c)) return CharacterClass::kEmoji;
  if (c == 0xAD || c == 0x34F || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
      (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x20E3 ||
      (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE01EF)) {
    return CharacterClass::kDropped;
  }
  return CharacterClass::kKept;
}

// Windows-1251 bytes of the letters (Latin, Russian and the other Cyrillic
// letters of the code page) and digits.
class WordCharacters {
 public:
  WordCharacters() {
    for (int b = 0; b < 0x100; ++b) {
      const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(b));
      table_[b] = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
                  (c >= U'a' && c <= U'z') || (c >= 0x0400 && c <= 0x04FF);
    }
  }
  bool operator()(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 0x100> table_{};
};

const WordCharacters& WordCharacter() {
  static const WordCharacters table;
  return table;
}

bool IsLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != start[i]) return false;
  }
  return true;
}

bool IsLink(std::string_view word) {
  return StartsWithIgnoringCase(word, "http://") || StartsWithIgnoringCase(word, "https://") ||
         StartsWithIgnoringCase(word, "www.") || word.find("://") != std::string_view::npos;
}

// Appends the cleaned text of one utterance, alone, to out.
void AppendCleaned(std::string_view utf8, std::string& out) {
  const WordCharacters& word_character = WordCharacter();
  const std::size_t start = out.size();
  // A character gives at most one byte, and a blank before it only when
  // the blank or emoji took a byte of its own.
  out.resize(start + utf8.size());
  char* const begin = out.data() + start;
  char* o = begin;
  bool space_pending = false;
  bool emoji_pending = false;  // an emoji went since the last character kept
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  while (p < end) {
    char byte;
    const unsigned char b = *p;
    if (b < 0x80) {  // ASCII: a control character or a blank, or kept
      ++p;
      if (b <= 0x20 || b == 0x7F) {
        space_pending = !emoji_pending;
        continue;
      }
      byte = b == ';' ? ',' : static_cast<char>(b);
    } else if ((b == 0xD0 || b == 0xD1) && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      // Cyrillic, U+0400 to U+047F: always kept.
      byte = UnicodeToCp1251(static_cast<char32_t>(((b & 0x1F) << 6) | (p[1] & 0x3F)));
      p += 2;
    } else {
      const Utf8Character character = DecodeUtf8Character(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
      char32_t c = character.code_point;
      if (character.length == 0) {  // not UTF-8: one '?' for the byte
        c = U'?';
        ++p;
      } else {
        p += character.length;
      }
      switch (Classify(c)) {
        case CharacterClass::kSpace:
          // Beside an emoji, a blank is kept only where words stand on both sides.
          space_pending = !emoji_pending;
          continue;
        case CharacterClass::kEmoji:
          emoji_pending = true;
          space_pending = false;
          continue;
        case CharacterClass::kDropped:
          continue;
        case CharacterClass::kKept:
          break;
      }
      byte = c == U';' ? ',' : UnicodeToCp1251(c);
    }
    // An emoji between two words keeps them apart; before punctuation it
    // leaves nothing.
    if (o != begin && (space_pending || (emoji_pending && word_character(o[-1]) &&
                                         word_character(byte)))) {
      *o++ = ' ';
    }
    space_pending = false;
    emoji_pending = false;
    *o++ = byte;
  }
  std::size_t length = static_cast<std::size_t>(o - begin);
  // The dash that opens a line of dialogue: em dash, en dash or hyphen.
  if (length >= 2 && begin[1] == ' ' &&
      (begin[0] == '\x97' || begin[0] == '\x96' || begin[0] == '-')) {
    std::memmove(begin, begin + 2, length - 2);
    length -= 2;
  }
  out.resize(start + length);
}

}  // namespace

bool IsWordCharacter(char c) { return WordCharacter()(c); }

void AppendUtteranceText(std::string_view utf8, std::string& out) {
  const std::size_t start = out.size();
  AppendCleaned(utf8, out);
  if (start == 0 || out.size() == start) return;
  // The next sentence of one message.
  out.insert(start, IsWordCharacter(out[start - 1]) ? ". " : " ");
}

std::string Cp1251UtteranceText(std::string_view cp1251) {
  std::string text;
  AppendUtteranceText(Cp1251ToUtf8(cp1251), text);
  return text;
}

bool HasWords(std::string_view text) {
  // The first word with a letter or digit says something unless it is a
  // link; only then do the words after it need a look.
  const WordCharacters& word_character = WordCharacter();
  const auto letter = std::find_if(text.begin(), text.end(), std::cref(word_character));
  if (letter == text.end()) return false;
  const auto at = static_cast<std::size_t>(letter - text.begin());
  const std::size_t space = text.rfind(' ', at);
  const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
  const std::size_t end = std::min(text.find(' ', at), text.size());
  if (!IsLink(text.substr(start, end - start))) return true;
  return knowledge::FactsOf(text).words_outside_links;
}

namespace knowledge {

TextFacts FactsOf(std::string_view text) {
  const WordCharacters& word_character = WordCharacter();
  TextFacts facts;
  // Only a word that starts with "www." can be a link in a text without ":".
  const bool colon = std::memchr(text.data(), ':', text.size()) != nullptr;
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && text[i] == ' ') ++i;
    if (i == n) break;
    bool link = false;
    if (colon || text[i] == 'w' || text[i] == 'W') {
      const std::size_t end = std::min(text.find(' ', i), n);
      link = IsLink(text.substr(i, end - i));
    }
    bool counted = false;
    for (; i < n && text[i] != ' '; ++i) {
      const char c = text[i];
      if (!word_character(c)) continue;
      ++facts.letters;
      if (!counted) ++facts.words;
      counted = true;
      if (facts.first == std::string_view::npos) facts.first = i;
      facts.last = i;
      facts.latin = facts.latin || IsLatinLetter(c);
    }
    facts.link = facts.link || link;
    facts.words_outside_links = facts.words_outside_links || (counted && !link);
  }
  return facts;
}

KeyProblem KeyPhraseOf(std::string_view text, const TextFacts& facts, const KeyRule& rule,
                       std::string_view* phrase) {
  if (!facts.words_outside_links) return KeyProblem::kNoWords;
  if (facts.link) return KeyProblem::kLink;
  *phrase = text.substr(facts.first, facts.last - facts.first + 1);
  if (phrase->find('^') != std::string_view::npos) return KeyProblem::kCaret;
  if (facts.latin) return KeyProblem::kLatin;
  if (phrase->size() > kLongestTaughtText) return KeyProblem::kTooLong;
  if (facts.words < rule.least_words || facts.letters < rule.least_letters) {
    return KeyProblem::kTooShort;
  }
  return KeyProblem::kNone;
}

}  // namespace knowledge

TaughtKeyResult TaughtKey(std::string_view text, const KeyRule& rule) {
  std::string_view phrase;
  const KeyProblem problem =
      knowledge::KeyPhraseOf(text, knowledge::FactsOf(text), rule, &phrase);
  if (problem != KeyProblem::kNone) return {{}, problem};
  return {CyrUpper(std::string(phrase)), KeyProblem::kNone};
}

}  // namespace besedka
