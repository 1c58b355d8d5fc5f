// Tests of reading Rich Text: the syntax, code pages and Unicode, skipped
// destinations, malformed input, and documents written by other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "text/cp1251.h"
#include "text/line_sink.h"
#include "rich_text/rich_text.h"

namespace besedka {
namespace {

using Lines = std::vector<std::string>;

// One document and the lines it holds, the lines written as UTF-8.
struct Case {
  const char* name;
  std::string_view rtf;
  std::vector<std::string_view> expected;
};

// The lines read when the document comes in pieces of the given sizes, the
// last size repeated to its end.
Lines ReadInPieces(std::string_view rtf, const std::vector<std::size_t>& sizes, RichTextRuns runs) {
  LineCollector collector;
  RichTextReader reader(collector, runs);
  for (std::size_t i = 0; !rtf.empty(); i = std::min(i + 1, sizes.size() - 1)) {
    const std::size_t size = std::min(sizes[i], rtf.size());
    reader.Feed(rtf.substr(0, size));
    rtf.remove_prefix(size);
  }
  reader.Finish();
  return collector.lines;
}

// Reading the document in pieces of every size from 1 to its own, and in
// random pieces (empty ones among them), gives the lines read from it whole.
// Pieces larger than max_size cut a document in a few places only, which
// the random pieces cover.
void ExpectSameLinesInPieces(std::string_view rtf, const Lines& whole, const std::string& name, RichTextRuns runs,
                             std::size_t max_size = 1024) {
  for (std::size_t size = 1; size <= std::min(rtf.size(), max_size); ++size) {
    const Lines lines = ReadInPieces(rtf, {size}, runs);
    if (lines != whole) {
      ADD_FAILURE() << name << " in pieces of " << size << " bytes: " << ::testing::PrintToString(lines);
      return;
    }
  }
  std::mt19937 random(std::hash<std::string_view>{}(rtf));
  for (int round = 0; round < 20; ++round) {
    std::vector<std::size_t> sizes;
    for (std::size_t total = 0; total < rtf.size(); total += sizes.back()) sizes.push_back(random() % 9);
    sizes.push_back(1);
    EXPECT_EQ(ReadInPieces(rtf, sizes, runs), whole) << name << " in random pieces " << ::testing::PrintToString(sizes);
  }
}

std::string RunsName(RichTextRuns runs) { return runs == RichTextRuns::kVector ? "Vector" : "Scalar"; }

// Every reading test runs both ways: with vector runs and byte by byte.
class RichTextReaderTest : public ::testing::TestWithParam<RichTextRuns> {
 protected:
  Lines Read(std::string_view rtf) const { return ReadRichTextLines(rtf, GetParam()); }
  Lines ReadInPieces(std::string_view rtf, std::size_t size) const {
    return besedka::ReadInPieces(rtf, {size}, GetParam());
  }

  void ExpectCases(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      Lines expected;
      for (std::string_view line : c.expected) expected.push_back(Utf8ToCp1251(line));
      EXPECT_EQ(Read(c.rtf), expected) << c.name << ": " << c.rtf;
      ExpectSameLinesInPieces(c.rtf, expected, c.name, GetParam());
    }
  }
};

INSTANTIATE_TEST_SUITE_P(BothWays, RichTextReaderTest, ::testing::Values(RichTextRuns::kVector, RichTextRuns::kScalar),
                         [](const auto& info) { return RunsName(info.param); });

TEST(IsRichTextTest, RecognizesTheDocumentStart) {
  EXPECT_TRUE(IsRichText("{\\rtf1\\ansi x}"));
  EXPECT_TRUE(IsRichText("{\\rtf"));
  EXPECT_TRUE(IsRichText(" \t\r\n{\\rtf1 x}"));
  EXPECT_FALSE(IsRichText(""));
  EXPECT_FALSE(IsRichText("{\\rt"));
  EXPECT_FALSE(IsRichText("{\\RTF1 x}"));
  EXPECT_FALSE(IsRichText("x{\\rtf1 x}"));
  EXPECT_FALSE(IsRichText("\xEF\xBB\xBF{\\rtf1 x}"));
  EXPECT_FALSE(IsRichText("{ \\rtf1 x}"));
  EXPECT_FALSE(IsRichText("\xCF\xF0\xE8\xE2\xE5\xF2\r\n"));
}

TEST_P(RichTextReaderTest, ParagraphsAreLines) {
  ExpectCases({
      {"two paragraphs", "{\\rtf1 a\\par b\\par}", {"a", "b"}},
      {"text after the last mark", "{\\rtf1 a\\par b}", {"a", "b"}},
      {"nothing after the last mark", "{\\rtf1 a\\par }", {"a"}},
      {"empty paragraphs", "{\\rtf1 \\par\\par a\\par\\par}", {"", "", "a", ""}},
      {"one empty paragraph", "{\\rtf1\\par}", {""}},
      {"no text at all", "{\\rtf1\\ansi\\deff0}", {}},
      {"only a blank after the last mark", "{\\rtf1 a\\par  }", {"a", " "}},
      {"backslash before a line break is a mark", "{\\rtf1 a\\\r\nb\\\nc\\\rd}", {"a", "b", "c", "d"}},
      {"raw line breaks are no text", "{\\rtf1 a\r\nb\rc\nd\\par\r\n}", {"abcd"}},
      {"\\line ends a line", "{\\rtf1 a\\line b\\par}", {"a", "b"}},
      {"\\line alone is an empty line", "{\\rtf1 a\\par\\line b\\line\\line}", {"a", "", "b", ""}},
      {"breaks end a line with text", "{\\rtf1 a\\page b\\column c\\sect d}", {"a", "b", "c", "d"}},
      {"a break in a paragraph of its own", "{\\rtf1 a\\par \\page \\par b\\par}", {"a", "", "b"}},
      {"a break at the start of a paragraph", "{\\rtf1 a\\par\\page b\\par\\sect\\sectd c}", {"a", "b", "c"}},
      {"table cells", "{\\rtf1 \\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c\\par}", {"a", "b", "c"}},
      {"row end with text pending", "{\\rtf1 a\\row b}", {"a", "b"}},
  });
}

TEST_P(RichTextReaderTest, ControlWordsAndSymbols) {
  ExpectCases({
      {"groups and formatting", "{\\rtf1 a{\\b bold}{\\i{\\ul x}}c\\b0 d}", {"aboldxcd"}},
      {"one delimiter space is eaten", "{\\rtf1\\b  two\\b0   three}", {" two  three"}},
      {"a parameter's delimiter space", "{\\rtf1\\fs20  x}", {" x"}},
      {"word ended by a non-letter", "{\\rtf1\\b1x\\b0;y}", {"x;y"}},
      {"negative parameter", "{\\rtf1\\fi-360 x}", {"x"}},
      {"hyphen without digits is text", "{\\rtf1\\b-x}", {"-x"}},
      {"symbols keep the space after them", "{\\rtf1\\{ \\} \\\\ x}", {"{ } \\ x"}},
      {"unknown words and symbols", "{\\rtf1\\foo123 a\\bar b\\|c\\:d\\ e}", {"abcde"}},
      {"tab", "{\\rtf1 a\\tab b}", {"a\tb"}},
      {"no-break space, optional and no-break hyphens", "{\\rtf1 a\\~b\\-c\\_d}", {"a\u00A0bc-d"}},
      {"dashes and bullet", "{\\rtf1\\emdash\\endash\\bullet}", {"—–•"}},
      {"quotes", "{\\rtf1\\lquote a\\rquote\\ldblquote b\\rdblquote}", {"‘a’“b”"}},
      {"wide spaces", "{\\rtf1 a\\emspace b\\enspace c\\qmspace d}", {"a b c d"}},
      {"raw tab and NUL are text", std::string_view("{\\rtf1 a\tb\0c}", 13), {std::string_view("a\tb\0c", 5)}},
  });
}

TEST_P(RichTextReaderTest, CodePages) {
  ExpectCases({
      {"hex in 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", {"Привет"}},
      {"upper-case hex", "{\\rtf1\\ansi\\ansicpg1251 \\'CF\\'F0\\'A8\\'B8}", {"ПрЁё"}},
      {"hex below 0x80", "{\\rtf1 \\'41\\'7b\\'5c}", {"A{\\"}},
      {"1252 by default", "{\\rtf1\\ansi \\'80\\'93\\'94\\'85\\'ab\\'a0\\'e9\\'cf}", {"€“”…«\u00A0??"}},
      {"1252 declared", "{\\rtf1\\ansi\\ansicpg1252 \\'96\\'97\\'99\\'b0}", {"–—™°"}},
      {"raw 8-bit text in 1251", "{\\rtf1\\ansi\\ansicpg1251 \xCF\xF0\xE8 \xB9}", {"При №"}},
      {"raw 8-bit text in 1252", "{\\rtf1\\ansi \xCF\x80}", {"?€"}},
      {"\\ansicpg wins over a later \\ansi", "{\\rtf1\\ansicpg1251\\ansi \\'cf}", {"П"}},
      {"font charset 204 in a 1252 document",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}"
       "\\f1\\'cf{\\f0\\'cf}\\'cf}",
       {"П?П"}},
      {"font charset 0 in a 1251 document",
       "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset0 B;}}"
       "\\'c0{\\f1\\'c0\\'e9\\'80}\\'c0}",
       {"А??€А"}},
      {"the default font's charset", "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fcharset204 A;}}\\'cf}", {"П"}},
      {"\\plain goes back to the default font",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset0 B;}}\\f1\\'cf\\plain\\'cf}",
       {"?П"}},
      {"font table without inner groups",
       "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fcharset204 Arial;}\\f1\\'cf}",
       {"П"}},
      {"\\cpg outranks \\fcharset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1251\\fcharset0 A;}}\\f0\\'cf}", {"П"}},
      {"charset 1 takes the document's code page",
       "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 A;}}\\f0\\'cf}",
       {"П"}},
      {"font missing from the table", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}\\f7\\'cf}", {"П"}},
      {"central European", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\'a0\\'a7\\'e8}", {"\u00A0§?"}},
      {"KOI8-R", "{\\rtf1\\ansi\\ansicpg20866 \\'f0\\'d2\\'c9\\'b3}", {"ПриЁ"}},
      {"DOS Cyrillic", "{\\rtf1\\ansi\\ansicpg866 \\'8f\\'e0\\'a8}", {"При"}},
      {"Mac Cyrillic", "{\\rtf1\\mac\\ansicpg10007 \\'8f\\'f0\\'e8}", {"При"}},
      {"a multi-byte code page", "{\\rtf1\\ansi\\ansicpg932 a\\'82\\'a0}", {"a??"}},
  });
}

TEST_P(RichTextReaderTest, UnicodeCharacters) {
  ExpectCases({
      {"with a fallback", "{\\rtf1\\ansi\\u1055?\\u1088?\\u1080?}", {"При"}},
      {"outside the code page", "{\\rtf1\\u233?\\u8364?\\u8470?\\u1025?}", {"?€№Ё"}},
      {"negative means plus 65536", "{\\rtf1 \\u-3?\\u-4064?x}", {"??x"}},
      {"no-break space and the undefined byte", "{\\rtf1 \\u160?\\u152?}", {"\u00A0\u0098"}},
      {"\\uc0: no fallback", "{\\rtf1\\uc0\\u1055\\u1088 x}", {"Прx"}},
      {"\\uc2", "{\\rtf1\\uc2\\u1055\\'3f\\'3fx}", {"Пx"}},
      {"the fallback is a hex byte", "{\\rtf1\\u1055\\'cfx}", {"Пx"}},
      {"the fallback is a control word", "{\\rtf1\\u1055\\b x}", {"Пx"}},
      {"the fallback is a symbol", "{\\rtf1\\u1055\\{x}", {"Пx"}},
      {"a group end stops the skipping", "{\\rtf1{\\uc3\\u1055}ab}", {"Пab"}},
      {"a group start stops it too", "{\\rtf1\\uc3\\u1055{a}b}", {"Пab"}},
      {"\\uc belongs to its group", "{\\rtf1\\uc2{\\uc0\\u1055}\\u1088??x}", {"Прx"}},
      {"fallback after a delimiter space", "{\\rtf1\\u1055 ?x}", {"Пx"}},
      {"surrogate pair", "{\\rtf1 a\\u-10179?\\u-8704?b}", {"a?b"}},
      {"surrogate pair in positive form", "{\\rtf1\\uc0 a\\u55357\\u56832 b}", {"a?b"}},
      {"lone high surrogate", "{\\rtf1 \\u-10179?x}", {"?x"}},
      {"lone low surrogate", "{\\rtf1 x\\u-8704?}", {"x?"}},
      {"two high surrogates", "{\\rtf1\\uc0\\u55357\\u55357 x}", {"??x"}},
      {"line breaks as characters", "{\\rtf1 a\\u13?b\\u10?c\\'0d\\'0ad\\'0a\\'0ae}", {"a", "b", "c", "d", "", "e"}},
  });
}

TEST_P(RichTextReaderTest, DestinationsWithoutText) {
  ExpectCases({
      {"ignorable destination", "{\\rtf1 a{\\*\\foo b{c}}d}", {"ad"}},
      {"font, colour and style tables",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}{\\stylesheet{\\s1 Heading;}}x}",
       {"x"}},
      {"document information", "{\\rtf1{\\info{\\title T}{\\author A}}x}", {"x"}},
      {"pictures", "{\\rtf1 a{\\pict\\pngblip 89504e47}b{\\*\\shppict{\\pict 00}}{\\nonshppict{\\pict 00}}c}", {"abc"}},
      {"objects", "{\\rtf1 a{\\object{\\*\\objdata 01}{\\result r}}b}", {"ab"}},
      {"headers and footers", "{\\rtf1{\\header h\\par}{\\footerl f\\par}{\\headerr r}x}", {"x"}},
      {"field: instruction skipped, result kept",
       "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt shown}} x}",
       {"shown x"}},
      {"field instruction without a star", "{\\rtf1{\\field{\\fldinst PAGE}{\\fldrslt 1}}}", {"1"}},
      {"lists and numbering text",
       "{\\rtf1{\\*\\listtable{\\list x}}{\\listtext 1.\\tab}{\\pntext\\'b7\\tab}item}",
       {"item"}},
      {"footnote", "{\\rtf1 a{\\footnote note}b}", {"ab"}},
      {"theme and data store", "{\\rtf1{\\*\\themedata 504b}{\\*\\datastore 0105}x}", {"x"}},
      {"binary data holding braces", "{\\rtf1 a{\\pict\\bin5 }{\\\\'}b}", {"ab"}},
      {"binary data in text", "{\\rtf1 a\\bin2 xyb}", {"ab"}},
      {"binary data without a parameter", "{\\rtf1 a\\bin b}", {"ab"}},
      {"binary data as the fallback", "{\\rtf1\\u1055\\bin1 xb}", {"Пb"}},
      {"text after the document is ignored", "{\\rtf1 a}b{c}", {"a"}},
      {"text before the document is ignored", "x{\\rtf1 a}", {"a"}},
  });
}

TEST_P(RichTextReaderTest, TextWrittenTwiceIsReadOnceFromItsUnicodeTwin) {
  ExpectCases({
      {"in a paragraph", "{\\rtf1 a{\\upr{x}{\\*\\ud{y}}}b\\par}", {"ayb"}},
      {"the twin's characters", "{\\rtf1{\\upr{??}{\\*\\ud{\\u1044?\\u1072?}}}}", {"Да"}},
      {"formatting and groups in both", "{\\rtf1{\\upr{\\b x{\\i z}}{\\*\\ud{\\b y{\\i w}}}}}", {"yw"}},
      {"paragraph marks in both", "{\\rtf1{\\upr{x\\par z}{\\*\\ud{y\\par w}}}}", {"y", "w"}},
      {"a skipped destination in both", "{\\rtf1{\\upr{\\title x}{\\*\\ud{\\title y}}}a}", {"a"}},
      {"in the document information", "{\\rtf1{\\info{\\upr{\\title x}{\\*\\ud{\\title y}}}}a}", {"a"}},
      {"a Unicode twin alone", "{\\rtf1 a{\\*\\ud{y}}b}", {"ab"}},
      {"text after the pair", "{\\rtf1{\\upr{x}{\\*\\ud{y}}} z\\par}", {"y z"}},
  });
}

TEST_P(RichTextReaderTest, MalformedInputLoadsWhatCanBeRead) {
  ExpectCases({
      {"empty", "", {}},
      {"no group at all", "plain text\r\n", {}},
      {"cut off in text", "{\\rtf1 a\\par bc", {"a", "bc"}},
      {"cut off in a control word", "{\\rtf1 a\\par b\\pa", {"a", "b"}},
      {"cut off in a parameter", "{\\rtf1 a\\fs2", {"a"}},
      {"cut off after a backslash", "{\\rtf1 a\\", {"a"}},
      {"cut off in a hex byte", "{\\rtf1 a\\'", {"a"}},
      {"one hex digit", "{\\rtf1 a\\'4", {"a\x04"}},
      {"bad hex digits", "{\\rtf1\\'zz\\'4g}", {"zz\x04g"}},
      {"cut off in binary data", "{\\rtf1 a\\bin100 xyz", {"a"}},
      {"unclosed groups", "{\\rtf1 {{{a\\par{b", {"a", "b"}},
      {"extra closing braces", "{\\rtf1 a}}}}b", {"a"}},
      {"closing braces first", "}}}{\\rtf1 a}", {"a"}},
      {"huge \\u", "{\\rtf1\\u99999999999?x}", {"?x"}},
      {"huge negative \\u", "{\\rtf1\\u-99999999999?x}", {"?x"}},
      {"\\u past Unicode", "{\\rtf1\\u1114112?x}", {"?x"}},
      {"\\u without a number", "{\\rtf1\\u x}", {"x"}},
      {"negative \\bin", "{\\rtf1\\bin-5 ab}", {"ab"}},
      {"huge \\bin", "{\\rtf1 a\\bin99999999999 bc}", {"a"}},
      {"negative \\uc", "{\\rtf1\\uc-5\\u1055x}", {"Пx"}},
      {"huge \\uc", "{\\rtf1{\\uc99999999999\\u1055abc}x}", {"Пx"}},
      {"huge font number", "{\\rtf1\\ansi\\ansicpg1251\\f99999999999\\'cf}", {"П"}},
      {"huge code page", "{\\rtf1\\ansicpg99999999999 a\\'cf}", {"a?"}},
  });
}

TEST_P(RichTextReaderTest, DeepNestingNeitherRecursesNorLosesText) {
  constexpr int kDepth = 1'000'000;
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 a";
  rtf.append(kDepth, '{');
  rtf += "\\'cf";
  rtf.append(kDepth, '}');
  rtf += "b\\par}";
  EXPECT_EQ(Read(rtf), Lines{"a\xCF" "b"});
  for (std::size_t size : {7, 65536}) EXPECT_EQ(ReadInPieces(rtf, size), Lines{"a\xCF" "b"}) << size;

  // Never closed, and cut off.
  std::string open = "{\\rtf1 ";
  open.append(kDepth, '{');
  open += "x";
  EXPECT_EQ(Read(open), Lines{"x"});
}

// Whether the outermost group closed, in whole and in pieces of a byte:
// how a document cut short is told from a whole one. Groups nested beyond
// those whose state is kept count too.
TEST_P(RichTextReaderTest, ClosedTellsAWholeDocumentFromOneCutShort) {
  const std::string deep_closed = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  const std::string deep_open = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}');
  const std::pair<std::string_view, bool> cases[] = {
      {"{\\rtf1 a\\par}", true},
      {"{\\rtf1 a\\par}\r\n", true},
      {"{\\rtf1 a}}}}b", true},
      {"{\\rtf1 {{{a}}}}", true},
      {deep_closed, true},
      {"", false},
      {"{\\rtf1 a\\par", false},
      {"{\\rtf1 {{{a\\par{b}}}}", false},
      {"{\\rtf1 a\\", false},
      {deep_open, false},
  };
  for (const auto& [rtf, closed] : cases) {
    for (const std::size_t size : {rtf.size() + 1, std::size_t{1}}) {
      LineCollector lines;
      RichTextReader reader(lines, GetParam());
      for (std::size_t at = 0; at < rtf.size(); at += size) reader.Feed(rtf.substr(at, size));
      reader.Finish();
      EXPECT_EQ(reader.Closed(), closed) << rtf.substr(0, 40) << " in pieces of " << size;
    }
  }
}

TEST_P(RichTextReaderTest, StateOfShallowGroupsSurvivesDeepNesting) {
  // The groups nested beyond what is stored share one state; the groups
  // around them get theirs back.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset204 A;}}\\f1";
  rtf.append(5000, '{');
  rtf += "\\f0\\'cf";
  rtf.append(5000, '}');
  rtf += "\\'cf}";
  EXPECT_EQ(Read(rtf), Lines{"?\xCF"});
  for (std::size_t size : {1, 3, 4096}) EXPECT_EQ(ReadInPieces(rtf, size), Lines{"?\xCF"}) << size;
}

TEST_P(RichTextReaderTest, LongControlWordIsIgnored) {
  std::string rtf = "{\\rtf1 a\\";
  rtf.append(100000, 'x');
  rtf += "123 b}";
  EXPECT_EQ(Read(rtf), Lines{"ab"});
  for (std::size_t size : {1, 2, 63, 64, 65, 4096}) EXPECT_EQ(ReadInPieces(rtf, size), Lines{"ab"}) << size;
}

// Documents made at random of the stuff of text: characters, escapes (good,
// bad, cut, of line breaks), paragraph marks, \uN with fallbacks, groups and
// other control words, so that each falls at every place of a sixteen-byte
// block. The two ways give the same lines, whole and in random pieces.
TEST(RichTextRunsTest, VectorAndScalarReadTheSame) {
  const std::vector<std::string_view> fragments = {
      "a", "bc", " ", "\xCF\xF0", "\\'cf", "\\'E0", "\\'0d", "\\'0a", "\\'0d\\'0a", "\\'4", "\\'zz", "\\'",
      "\\par ", "\\par", "\\pard ", "\\u1055?", "\\u-3?", "\\u13?", "\\uc0 ", "\\uc2 ", "{", "}", "\\b ", "\\\\",
      "\\{", "\r\n", "\n", "\\~", "{\\*\\x y}", "\\f0 ", "\\f1 ", "\\line ", "\\tab ", "\\'e0\\'e1\\'e2\\'e3",
      "0123456789abcdef", "ABCDEFGHIJKLMNO", "\\\r\n"};
  std::mt19937 random(20240101);
  for (int round = 0; round < 3000; ++round) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset0 B;}}";
    for (std::size_t count = random() % 80; count > 0; --count) rtf += fragments[random() % fragments.size()];
    if (random() % 4 != 0) rtf += "}";
    const Lines vector = ReadRichTextLines(rtf, RichTextRuns::kVector);
    ASSERT_EQ(ReadRichTextLines(rtf, RichTextRuns::kScalar), vector) << ::testing::PrintToString(rtf);
    std::vector<std::size_t> sizes;
    for (std::size_t total = 0; total < rtf.size(); total += sizes.back()) sizes.push_back(random() % 40);
    sizes.push_back(1);
    ASSERT_EQ(ReadInPieces(rtf, sizes, RichTextRuns::kVector), vector) << ::testing::PrintToString(rtf);
    ASSERT_EQ(ReadInPieces(rtf, sizes, RichTextRuns::kScalar), vector) << ::testing::PrintToString(rtf);
  }
}

// Documents written by other programs, with the lines they hold, one per
// line of UTF-8 in NAME.expected.txt beside NAME.rtf. How each was made is
// told in the folder's README.
std::filesystem::path FixtureDir() {
  return std::filesystem::path(BESEDKA_SOURCE_DIR) / "tests" / "rich_text" / "fixtures";
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
    if (entry.path().extension() == ".rtf") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RichTextFixtureTest : public ::testing::TestWithParam<std::tuple<std::string, RichTextRuns>> {};

TEST_P(RichTextFixtureTest, ReadsTheExpectedLines) {
  const auto& [name, runs] = GetParam();
  const std::string rtf = ReadWhole(FixtureDir() / (name + ".rtf"));
  const std::string expected_utf8 = ReadWhole(FixtureDir() / (name + ".expected.txt"));
  ASSERT_FALSE(rtf.empty());
  ASSERT_TRUE(IsRichText(rtf));
  Lines expected;
  std::size_t start = 0;
  for (std::size_t end; (end = expected_utf8.find('\n', start)) != std::string::npos; start = end + 1) {
    expected.push_back(Utf8ToCp1251(std::string_view(expected_utf8).substr(start, end - start)));
  }
  EXPECT_EQ(ReadRichTextLines(rtf, runs), expected);
  ExpectSameLinesInPieces(rtf, expected, name, runs);
}

INSTANTIATE_TEST_SUITE_P(OtherWriters, RichTextFixtureTest,
                         ::testing::Combine(::testing::ValuesIn(FixtureNames()),
                                            ::testing::Values(RichTextRuns::kVector, RichTextRuns::kScalar)),
                         [](const auto& info) { return std::get<0>(info.param) + RunsName(std::get<1>(info.param)); });

TEST(RichTextFixtureListTest, EveryWriterHasAFixture) {
  const std::vector<std::string> names = FixtureNames();
  for (const char* name : {"richedit_1251", "wordpad_1252", "libreoffice_text", "libreoffice_html",
                           "pandoc", "textedit_mac", "word_processor", "unicode_twins", "cut_off"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace besedka
