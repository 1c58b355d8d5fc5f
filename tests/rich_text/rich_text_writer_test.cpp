// Tests of writing lines as Rich Text, and of reading them back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_sink.h"
#include "rich_text/rich_text.h"
#include "cp1251_literals.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using Lines = std::vector<std::string>;
using test_support::W;
using test_support::operator""_w;

TEST(RichTextWriterTest, WritesOneWindows1251DocumentWithAParagraphPerLine) {
  EXPECT_EQ(test_support::RichTextOf(W({"Привет, мир!", " {a}\\b "})),
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
            "{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs16\r\n"
            "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0!\\par\r\n"
            " \\{a\\}\\\\b \\par\r\n"
            "}\r\n");
}

TEST(RichTextWriterTest, NoLinesGiveAnEmptyDocument) {
  const std::string rtf = test_support::RichTextOf({});
  EXPECT_TRUE(IsRichText(rtf));
  EXPECT_EQ(ReadRichTextLines(rtf), Lines{});
}

TEST(RichTextWriterTest, OutputIsSevenBitWithLineBreaksOnlyAfterParagraphMarks) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') every_byte.push_back(static_cast<char>(b));
  }
  const std::string rtf = test_support::RichTextOf({every_byte, every_byte});
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const auto c = static_cast<unsigned char>(rtf[i]);
    EXPECT_LT(c, 0x7F) << i;
    if (c < 0x20) {
      ASSERT_TRUE(c == '\r' || c == '\n') << i;
      if (c == '\r') {
        EXPECT_EQ(rtf.substr(i + 1, 1), "\n");
      }
    }
  }
  EXPECT_EQ(ReadRichTextLines(rtf), (Lines{every_byte, every_byte}));
}

TEST(RichTextWriterTest, TrickyLinesComeBackUnchanged) {
  const Lines lines = {
      "",
      " ",
      "   leading blanks",
      "trailing blanks   ",
      "\tleading tab",
      "123 digits after a paragraph mark",
      "-5 a sign and digits",
      "\\par written as text",
      "\\'e0 and \\u1055? as text",
      "{\\rtf1 a nested document}",
      "}{",
      "\\",
      std::string("\0nul\x7F\x01\x1F", 8),
      "\x98\xA0\xAD\xFF\x80",
      "?",
      "ПРИВЕТ.^Привет.;Здравствуй.;"_w,
      "",
  };
  EXPECT_EQ(ReadRichTextLines(test_support::RichTextOf(lines)), lines);
  // The same lines, each on its own as the first line after the header.
  for (const std::string& line : lines) {
    EXPECT_EQ(ReadRichTextLines(test_support::RichTextOf({line})), Lines{line}) << line;
  }
}

// Any lines of any bytes but CR and LF read back exactly as written.
TEST(RichTextWriterTest, RandomLinesRoundTrip) {
  std::mt19937 random(20240229);
  // Bytes the format treats specially come up far more often than chance
  // would bring them.
  static constexpr char kSpecial[] = "\\{}' \t\0\x7F\x80\x98\xA0\xFF?;^-0123456789abcdefu";
  const std::string special(kSpecial, sizeof(kSpecial) - 1);
  auto random_byte = [&]() -> char {
    for (;;) {
      char c;
      if (random() % 2 == 0) {
        c = special[random() % special.size()];
      } else {
        c = static_cast<char>(random() % 256);
      }
      if (c != '\r' && c != '\n') return c;
    }
  };
  for (int iteration = 0; iteration < 3000; ++iteration) {
    Lines lines(random() % 12);
    for (std::string& line : lines) {
      const int length = random() % 4 == 0 ? 0 : static_cast<int>(random() % 60);
      for (int i = 0; i < length; ++i) line.push_back(random_byte());
    }
    const Lines read = ReadRichTextLines(test_support::RichTextOf(lines));
    ASSERT_EQ(read, lines) << "iteration " << iteration;
  }
}

// Keeps every piece it is given; refuses the piece numbered refuse_at
// (counted from 1) and, like a failed file, every one after it.
class RecordingSink : public ByteSink {
 public:
  explicit RecordingSink(std::size_t refuse_at = 0) : refuse_at_(refuse_at) {}

  bool Write(std::string_view bytes) override {
    pieces.emplace_back(bytes);
    return refuse_at_ == 0 || pieces.size() < refuse_at_;
  }

  std::string Joined() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }

  std::vector<std::string> pieces;

 private:
  std::size_t refuse_at_;
};

// Lines of every kind of byte but CR and LF, of lengths from 0 to
// max_length, so that piece borders fall inside escapes, inside paragraph
// marks and between lines.
Lines RandomLines(std::size_t count, std::size_t max_length, unsigned seed) {
  std::mt19937 random(seed);
  static const std::string kBytes = "ПРИВЕТ Хорошо.;^ {}\\\t\x01\x7F\x80\xFF" "abc019"_w;
  Lines lines(count);
  for (std::string& line : lines) {
    line.resize(random() % (max_length + 1));
    for (char& c : line) c = kBytes[random() % kBytes.size()];
  }
  return lines;
}

std::string EveryByteButLineBreaks() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

struct LineSet {
  const char* name;
  Lines lines;
};

std::vector<LineSet> LineSets() {
  const std::size_t piece = RichTextWriter::kPieceSize;
  return {
      {"no lines", {}},
      {"empty lines", {"", "", ""}},
      {"every byte", {EveryByteButLineBreaks(), "", EveryByteButLineBreaks()}},
      {"text", W({"ПРИВЕТ.^Привет.;Здравствуй.;", " {a}\\b "})},
      // Each byte of this line is escaped to four, so it alone fills several
      // pieces; the plain line after it spans more than one piece too.
      {"lines longer than a piece",
       {"a", std::string(piece + 7, '\xE0'), std::string(piece + 3, 'x'), "b"}},
      {"many lines across piece borders", RandomLines(6000, 120, 7)},
      {"lines of a piece's size and near it",
       {std::string(piece - 6, 'x'), std::string(piece / 4, '\xFF'),
        std::string(piece / 4 - 1, '}'), std::string(piece, 'y')}},
  };
}

std::vector<std::string> WritePieces(const Lines& lines, RecordingSink& sink) {
  RichTextWriter writer(sink);
  for (const std::string& line : lines) writer.Line(line);
  EXPECT_TRUE(writer.Finish());
  return sink.pieces;
}

TEST(RichTextWriterPiecesTest, WritesFullPiecesThatReadBackAsTheLines) {
  for (const LineSet& set : LineSets()) {
    SCOPED_TRACE(set.name);
    RecordingSink sink;
    const std::vector<std::string> pieces = WritePieces(set.lines, sink);
    ASSERT_FALSE(pieces.empty());
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].size(), RichTextWriter::kPieceSize) << "piece " << i;
    }
    EXPECT_FALSE(pieces.back().empty());
    EXPECT_LE(pieces.back().size(), RichTextWriter::kPieceSize);
    EXPECT_TRUE(ReadRichTextLines(sink.Joined()) == set.lines);
  }
}

TEST(RichTextWriterPiecesTest, ADocumentOfExactlyOnePieceEndsWithNoEmptyPiece) {
  // Header, one line and footer make exactly one piece.
  const std::size_t frame = test_support::RichTextOf({""}).size();
  const Lines lines = {std::string(RichTextWriter::kPieceSize - frame, 'x')};
  RecordingSink sink;
  const std::vector<std::string> pieces = WritePieces(lines, sink);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], test_support::RichTextOf(lines));
}

TEST(RichTextWriterPiecesTest, ARefusedPieceFailsTheWriteAndEndsTheOutput) {
  Lines lines = RandomLines(3000, 120, 11);
  // A last line that would fill pieces of its own, were any still taken.
  lines.push_back(std::string(3 * RichTextWriter::kPieceSize, '\xC0'));
  RecordingSink whole;
  const std::vector<std::string> all_pieces = WritePieces(lines, whole);
  ASSERT_GE(all_pieces.size(), 6u);
  // The first piece, one in the middle, and the last, given by Finish.
  for (const std::size_t refused : {std::size_t{1}, std::size_t{2}, all_pieces.size()}) {
    SCOPED_TRACE(refused);
    RecordingSink sink(refused);
    RichTextWriter writer(sink);
    for (const std::string& line : lines) writer.Line(line);
    EXPECT_FALSE(writer.Finish());
    ASSERT_EQ(sink.pieces.size(), refused);
    // What it was given is the start of the document, unchanged.
    for (std::size_t i = 0; i < refused; ++i) {
      EXPECT_TRUE(sink.pieces[i] == all_pieces[i]) << "piece " << i;
    }
  }
}

TEST(RichTextWriterPiecesTest, ARefusedOnlyPieceFailsASmallDocument) {
  for (const Lines& lines : {Lines{}, Lines{"a", "b"}}) {
    RecordingSink sink(1);
    RichTextWriter writer(sink);
    for (const std::string& line : lines) writer.Line(line);
    EXPECT_FALSE(writer.Finish());
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(sink.pieces[0], test_support::RichTextOf(lines));
  }
}

TEST(RichTextWriterPiecesTest, NothingReachesTheSinkBeforeAFullPieceOrFinishNorAfterFinish) {
  const Lines lines = {"first", std::string(100, '\xF0')};
  RecordingSink sink;
  RichTextWriter writer(sink);
  for (const std::string& line : lines) writer.Line(line);
  EXPECT_TRUE(sink.pieces.empty());
  EXPECT_TRUE(writer.Finish());
  writer.Line("late");
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(sink.pieces, std::vector<std::string>{test_support::RichTextOf(lines)});
}

}  // namespace
}  // namespace besedka
