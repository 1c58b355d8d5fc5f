// Tests of reading Rich Text in pieces: documents cut anywhere read as the
// whole, lines arrive as soon as they end, and a large document read piece
// by piece is never held whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "text/line_sink.h"
#include "rich_text/rich_text.h"

namespace besedka {
namespace {

using Lines = std::vector<std::string>;

// The lines read when the document comes in pieces of the given size.
Lines ReadInPieces(std::string_view rtf, std::size_t size, RichTextRuns runs) {
  LineCollector collector;
  RichTextReader reader(collector, runs);
  for (std::size_t at = 0; at < rtf.size(); at += size) reader.Feed(rtf.substr(at, size));
  reader.Finish();
  return collector.lines;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every test here runs both ways: with vector runs and byte by byte.
class RichTextPiecesTest : public ::testing::TestWithParam<RichTextRuns> {};

INSTANTIATE_TEST_SUITE_P(BothWays, RichTextPiecesTest, ::testing::Values(RichTextRuns::kVector, RichTextRuns::kScalar),
                         [](const auto& info) { return info.param == RichTextRuns::kVector ? "Vector" : "Scalar"; });

// The fuzzer's seed documents: what other programs write and a sample of
// every feature the reader knows, each cut at every offset up to a
// kilobyte apart and at random offsets.
TEST_P(RichTextPiecesTest, SeedDocumentsReadTheSameInPieces) {
  const auto folder = std::filesystem::path(BESEDKA_SOURCE_DIR) / "fuzz" / "seeds" / "fuzz_rich_text";
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string rtf = ReadWhole(entry.path());
    const std::string name = entry.path().filename().string();
    const Lines whole = ReadRichTextLines(rtf, GetParam());
    ++documents;
    for (std::size_t size = 1; size <= std::min<std::size_t>(rtf.size(), 1024); ++size) {
      const Lines lines = ReadInPieces(rtf, size, GetParam());
      if (lines != whole) {
        ADD_FAILURE() << name << " in pieces of " << size;
        break;
      }
    }
    std::mt19937 random(static_cast<unsigned>(rtf.size()));
    for (int round = 0; round < 50; ++round) {
      LineCollector collector;
      RichTextReader reader(collector, GetParam());
      for (std::size_t at = 0; at < rtf.size();) {
        const std::size_t size = random() % 200;
        reader.Feed(std::string_view(rtf).substr(at, size));
        at += size;
      }
      reader.Finish();
      EXPECT_EQ(collector.lines, whole) << name << ", round " << round;
    }
  }
  EXPECT_GT(documents, 0) << folder;
}

// Tokens far longer than any piece: each is carried over from piece to
// piece, and means what it means in the whole document.
TEST_P(RichTextPiecesTest, LongTokensAcrossPieces) {
  const std::string letters(200'000, 'q');
  const std::string digits = std::string(5000, '0') + "1055";
  const std::string binary(300'000, '}');
  struct LongCase {
    const char* name;
    std::string rtf;
    Lines expected;
  };
  const std::vector<LongCase> cases = {
      {"unknown word", "{\\rtf1 a\\" + letters + " b\\par}", {"ab"}},
      {"unknown word with a number", "{\\rtf1 a\\" + letters + "-" + digits + " b}", {"ab"}},
      {"known word with a long number", "{\\rtf1\\ansi\\uc0\\u" + digits + " x}", {"\xCFx"}},
      {"absurd number", "{\\rtf1\\uc" + std::string(3000, '9') + "{\\u1055 abc}d}", {"\xCF" "d"}},
      {"binary data", "{\\rtf1 a{\\pict\\bin300000 " + binary + "}b\\par}", {"ab"}},
      {"long fallback", "{\\rtf1\\uc300000\\u1055 " + std::string(300'000, 'x') + "y}", {"\xCFy"}},
      {"long line", "{\\rtf1\\ansi\\ansicpg1251 " + std::string(300'000, 'z') + "\\'cf\\par}",
       {std::string(300'000, 'z') + "\xCF"}},
  };
  for (const LongCase& c : cases) {
    EXPECT_EQ(ReadRichTextLines(c.rtf, GetParam()), c.expected) << c.name;
    for (std::size_t size : {1, 2, 3, 63, 64, 65, 127, 4096, 65536}) {
      EXPECT_EQ(ReadInPieces(c.rtf, size, GetParam()), c.expected) << c.name << " in pieces of " << size;
    }
  }
}

TEST_P(RichTextPiecesTest, LinesArriveAsTheirEndArrives) {
  LineCollector collector;
  RichTextReader reader(collector, GetParam());
  reader.Feed("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\par ");
  EXPECT_EQ(collector.lines, Lines{"\xCF\xF0"});
  // A paragraph mark cut by the end of the piece waits for the byte that
  // ends it: "\\pard" is another word.
  reader.Feed("a\\par");
  EXPECT_EQ(collector.lines, Lines{"\xCF\xF0"});
  reader.Feed("d b");
  EXPECT_EQ(collector.lines, Lines{"\xCF\xF0"});
  reader.Feed("\\par\r\n");
  EXPECT_EQ(collector.lines, (Lines{"\xCF\xF0", "ab"}));
  reader.Feed("c");
  reader.Finish();
  EXPECT_EQ(collector.lines, (Lines{"\xCF\xF0", "ab", "c"}));
  // The document has ended: nothing more is read, and no line is given twice.
  reader.Feed("d\\par e");
  reader.Finish();
  EXPECT_EQ(collector.lines, (Lines{"\xCF\xF0", "ab", "c"}));
}

TEST_P(RichTextPiecesTest, NothingAfterTheOutermostGroupIsRead) {
  LineCollector collector;
  RichTextReader reader(collector, GetParam());
  reader.Feed("{\\rtf1 a}");
  reader.Feed("{b\\par}");
  reader.Finish();
  EXPECT_EQ(collector.lines, Lines{"a"});

  LineCollector empty;
  RichTextReader nothing(empty, GetParam());
  nothing.Feed("");
  nothing.Finish();
  EXPECT_EQ(empty.lines, Lines{});
}

// The peak of the process's resident memory, in kilobytes; reset when
// reset is true. -1 when the system does not tell it or cannot reset it.
long PeakResidentKilobytes(bool reset) {
  if (reset) {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    if (!clear) return -1;
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Counts the lines and checks each against the one expected, keeping none.
class CheckingSink : public LineSink {
 public:
  explicit CheckingSink(std::string expected) : expected_(std::move(expected)) {}
  void Line(std::string_view text) override {
    ++count;
    if (text != expected_) ++wrong;
  }
  std::size_t count = 0;
  std::size_t wrong = 0;

 private:
  std::string expected_;
};

// 50 MB of Rich Text, with a 10 MB control word and 10 MB of binary data
// among the paragraphs, made and read 64 KB at a time: the reader keeps no
// copy of the document, of its lines or of a token longer than a piece.
// AddressSanitizer holds freed blocks in quarantine, so a resident peak
// says nothing of what the reader keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST_P(RichTextPiecesTest, LargeDocumentIsNeverHeldWhole) {
  const std::string text = Utf8ToCp1251("Привет, как дела? Хорошо.;Отлично.;");
  const std::string paragraph = [&] {
    std::string rtf;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        rtf += c;
      } else {
        constexpr char kDigits[] = "0123456789abcdef";
        rtf += {'\\', '\'', kDigits[byte >> 4], kDigits[byte & 15]};
      }
    }
    return rtf + "\\par\r\n";
  }();
  constexpr std::size_t kParagraphs = 300'000;
  constexpr std::size_t kLong = 10 << 20;
  struct Part {
    std::string bytes;
    std::size_t times;
  };
  const std::vector<Part> parts = {
      {"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 ", 1},
      {paragraph, kParagraphs / 2},
      {"\\", 1},
      {"x", kLong},
      {"1 {\\pict\\bin" + std::to_string(kLong) + " ", 1},
      {"{", kLong},
      {"}", 1},
      {paragraph, kParagraphs / 2},
      {"}", 1},
  };

  const long peak_before = PeakResidentKilobytes(true);
  CheckingSink sink(text);
  std::size_t total = 0;
  {
    RichTextReader reader(sink, GetParam());
    std::string piece;
    piece.reserve(64 * 1024);
    for (const Part& part : parts) {
      for (std::size_t i = 0; i < part.times; ++i) {
        for (const char c : part.bytes) {
          piece += c;
          if (piece.size() == 64 * 1024) {
            reader.Feed(piece);
            total += piece.size();
            piece.clear();
          }
        }
      }
    }
    reader.Feed(piece);
    total += piece.size();
    reader.Finish();
  }
  EXPECT_GT(total, std::size_t{50} << 20);
  EXPECT_EQ(sink.count, kParagraphs);
  EXPECT_EQ(sink.wrong, 0u);
  if (peak_before < 0) GTEST_SKIP() << "the system does not tell the peak of resident memory";
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps freed memory and shadows it";
  const long growth = PeakResidentKilobytes(false) - peak_before;
  EXPECT_LT(growth, 8 * 1024) << "kilobytes";
}

}  // namespace
}  // namespace besedka
