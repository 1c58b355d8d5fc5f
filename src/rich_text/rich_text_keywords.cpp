// The table of Rich Text control words the reader acts on.
#include "rich_text/rich_text_keywords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace besedka::rich_text {
namespace {

using W = Word;
using Entry = std::pair<std::string_view, Word>;

// Sorted by name, so that a repeat cannot hide; the static_assert below
// keeps it so.
//
// Line ends: \par (told by the token reader) ends a paragraph, and each table
// cell (\cell, \nestcell) is a line of its own. \line, a line break inside a
// paragraph, ends a line just as \par does, since a reader of the document
// sees a new line begin there. \page, \column and \sect break the text, and
// the text after one starts a new line; but word processors put such a break
// in a paragraph of its own or at the start of the next one, so a break ends
// a line only when text is pending and never makes an empty line by itself.
// The end of a table row (\row, \nestrow) does the same, its cells having
// normally ended their lines.
//
// Skipped destinations hold no text of the document: tables of fonts,
// colours, styles and lists, document information, pictures and objects,
// headers and footers, footnotes and comments, field instructions (the
// field's result, \fldrslt, is text), numbering text the reader would
// regenerate (\pntext, \listtext), index and contents entries, shapes, and
// data stores. Text written twice, {\upr{ANSI text}{\*\ud{Unicode text}}},
// is read once, from its Unicode twin.
constexpr std::array kWords = {
    Entry{"aftncn", W::kSkipDestination},
    Entry{"aftnsep", W::kSkipDestination},
    Entry{"aftnsepc", W::kSkipDestination},
    Entry{"annotation", W::kSkipDestination},
    Entry{"ansi", W::kAnsi},
    Entry{"ansicpg", W::kAnsicpg},
    Entry{"atnauthor", W::kSkipDestination},
    Entry{"atndate", W::kSkipDestination},
    Entry{"atnicn", W::kSkipDestination},
    Entry{"atnid", W::kSkipDestination},
    Entry{"atnparent", W::kSkipDestination},
    Entry{"atnref", W::kSkipDestination},
    Entry{"atntime", W::kSkipDestination},
    Entry{"atrfend", W::kSkipDestination},
    Entry{"atrfstart", W::kSkipDestination},
    Entry{"author", W::kSkipDestination},
    Entry{"bin", W::kBin},
    Entry{"bkmkend", W::kSkipDestination},
    Entry{"bkmkstart", W::kSkipDestination},
    Entry{"blipuid", W::kSkipDestination},
    Entry{"bullet", W::kBullet},
    Entry{"buptim", W::kSkipDestination},
    Entry{"category", W::kSkipDestination},
    Entry{"cell", W::kPar},
    Entry{"colorschememapping", W::kSkipDestination},
    Entry{"colortbl", W::kSkipDestination},
    Entry{"column", W::kBreak},
    Entry{"comment", W::kSkipDestination},
    Entry{"company", W::kSkipDestination},
    Entry{"cpg", W::kCpg},
    Entry{"creatim", W::kSkipDestination},
    Entry{"datafield", W::kSkipDestination},
    Entry{"datastore", W::kSkipDestination},
    Entry{"deff", W::kDeff},
    Entry{"do", W::kSkipDestination},
    Entry{"doccomm", W::kSkipDestination},
    Entry{"docvar", W::kSkipDestination},
    Entry{"emdash", W::kEmdash},
    Entry{"emspace", W::kSpace},
    Entry{"endash", W::kEndash},
    Entry{"enspace", W::kSpace},
    Entry{"expandedcolortbl", W::kSkipDestination},
    Entry{"f", W::kF},
    Entry{"falt", W::kSkipDestination},
    Entry{"fchars", W::kSkipDestination},
    Entry{"fcharset", W::kFcharset},
    Entry{"ffdeftext", W::kSkipDestination},
    Entry{"ffentrymcr", W::kSkipDestination},
    Entry{"ffexitmcr", W::kSkipDestination},
    Entry{"ffformat", W::kSkipDestination},
    Entry{"ffhelptext", W::kSkipDestination},
    Entry{"ffl", W::kSkipDestination},
    Entry{"ffname", W::kSkipDestination},
    Entry{"ffstattext", W::kSkipDestination},
    Entry{"file", W::kSkipDestination},
    Entry{"filetbl", W::kSkipDestination},
    Entry{"fldinst", W::kSkipDestination},
    Entry{"fontemb", W::kSkipDestination},
    Entry{"fontfile", W::kSkipDestination},
    Entry{"fonttbl", W::kFontTable},
    Entry{"footer", W::kSkipDestination},
    Entry{"footerf", W::kSkipDestination},
    Entry{"footerl", W::kSkipDestination},
    Entry{"footerr", W::kSkipDestination},
    Entry{"footnote", W::kSkipDestination},
    Entry{"formfield", W::kSkipDestination},
    Entry{"ftncn", W::kSkipDestination},
    Entry{"ftnsep", W::kSkipDestination},
    Entry{"ftnsepc", W::kSkipDestination},
    Entry{"generator", W::kSkipDestination},
    Entry{"header", W::kSkipDestination},
    Entry{"headerf", W::kSkipDestination},
    Entry{"headerl", W::kSkipDestination},
    Entry{"headerr", W::kSkipDestination},
    Entry{"hlinkbase", W::kSkipDestination},
    Entry{"info", W::kSkipDestination},
    Entry{"keywords", W::kSkipDestination},
    Entry{"latentstyles", W::kSkipDestination},
    Entry{"lchars", W::kSkipDestination},
    Entry{"ldblquote", W::kLdblquote},
    Entry{"line", W::kPar},
    Entry{"listoverridetable", W::kSkipDestination},
    Entry{"listpicture", W::kSkipDestination},
    Entry{"listtable", W::kSkipDestination},
    Entry{"listtext", W::kSkipDestination},
    Entry{"lquote", W::kLquote},
    Entry{"mac", W::kMac},
    Entry{"manager", W::kSkipDestination},
    Entry{"mmathPr", W::kSkipDestination},
    Entry{"nestcell", W::kPar},
    Entry{"nestrow", W::kBreak},
    Entry{"nonesttables", W::kSkipDestination},
    Entry{"nonshppict", W::kSkipDestination},
    Entry{"objclass", W::kSkipDestination},
    Entry{"objdata", W::kSkipDestination},
    Entry{"object", W::kSkipDestination},
    Entry{"objname", W::kSkipDestination},
    Entry{"operator", W::kSkipDestination},
    Entry{"page", W::kBreak},
    Entry{"panose", W::kSkipDestination},
    Entry{"pc", W::kPc},
    Entry{"pca", W::kPca},
    Entry{"pgdsctbl", W::kSkipDestination},
    Entry{"pict", W::kSkipDestination},
    Entry{"plain", W::kPlain},
    Entry{"pn", W::kSkipDestination},
    Entry{"pnseclvl", W::kSkipDestination},
    Entry{"pntext", W::kSkipDestination},
    Entry{"pntxta", W::kSkipDestination},
    Entry{"pntxtb", W::kSkipDestination},
    Entry{"printim", W::kSkipDestination},
    Entry{"private", W::kSkipDestination},
    Entry{"protusertbl", W::kSkipDestination},
    Entry{"qmspace", W::kSpace},
    Entry{"rdblquote", W::kRdblquote},
    Entry{"revtbl", W::kSkipDestination},
    Entry{"revtim", W::kSkipDestination},
    Entry{"row", W::kBreak},
    Entry{"rquote", W::kRquote},
    Entry{"rsidtbl", W::kSkipDestination},
    Entry{"rxe", W::kSkipDestination},
    Entry{"sect", W::kBreak},
    Entry{"shp", W::kSkipDestination},
    Entry{"shpinst", W::kSkipDestination},
    Entry{"shppict", W::kSkipDestination},
    Entry{"sn", W::kSkipDestination},
    Entry{"sp", W::kSkipDestination},
    Entry{"stylesheet", W::kSkipDestination},
    Entry{"subject", W::kSkipDestination},
    Entry{"sv", W::kSkipDestination},
    Entry{"tab", W::kTab},
    Entry{"tc", W::kSkipDestination},
    Entry{"template", W::kSkipDestination},
    Entry{"themedata", W::kSkipDestination},
    Entry{"title", W::kSkipDestination},
    Entry{"txe", W::kSkipDestination},
    Entry{"uc", W::kUc},
    Entry{"ud", W::kUd},
    Entry{"upr", W::kUpr},
    Entry{"userprops", W::kSkipDestination},
    Entry{"wgrffmtfilter", W::kSkipDestination},
    Entry{"xe", W::kSkipDestination},
    Entry{"xmlnstbl", W::kSkipDestination},
};

constexpr bool NamesAreSorted() {
  for (std::size_t i = 1; i < kWords.size(); ++i) {
    if (!(kWords[i - 1].first < kWords[i].first)) return false;
  }
  return true;
}
static_assert(NamesAreSorted(), "kWords must be sorted by name, without repeats");

// An open-addressed hash table of the names: a look-up of a known word
// usually compares one name, and that of an unknown word seldom any, with no
// call into the C library. Every byte of the document's control words goes
// through here.
constexpr std::size_t kSlots = 1024;
static_assert(kWords.size() < kSlots / 4, "the table must stay sparse");

constexpr std::size_t Hash(std::string_view name) {
  const std::size_t n = name.size();
  const auto at = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
  };
  return (n * 131 + at(0) * 31 + at(n / 2) * 7 + at(n - 1)) % kSlots;
}

// The index of each name in kWords plus one, 0 for an empty slot.
constexpr std::array<std::uint8_t, kSlots> MakeSlots() {
  std::array<std::uint8_t, kSlots> slots{};
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    std::size_t slot = Hash(kWords[i].first);
    while (slots[slot] != 0) slot = (slot + 1) % kSlots;
    slots[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return slots;
}
static_assert(kWords.size() < 255, "slots hold an index below 255");
constexpr std::array<std::uint8_t, kSlots> kSlotTable = MakeSlots();

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

Word LookUpWord(std::string_view name) {
  if (name.empty()) return Word::kUnknown;
  for (std::size_t slot = Hash(name); kSlotTable[slot] != 0; slot = (slot + 1) % kSlots) {
    const Entry& entry = kWords[kSlotTable[slot] - 1];
    if (SameName(entry.first, name)) return entry.second;
  }
  return Word::kUnknown;
}

}  // namespace besedka::rich_text
