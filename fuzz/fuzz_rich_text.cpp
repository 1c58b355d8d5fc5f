// Fuzz target: the Rich Text reader on any bytes, whole and in pieces cut
// where the input's last bytes say, with vector runs and byte by byte, and
// the writer on what the reader gave: every way must give the same lines,
// and the written document must read back as them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_sink.h"
#include "rich_text/rich_text.h"
#include "rich_text_of.h"

namespace {

using besedka::LineCollector;

// The whole input is the document. Its last byte tells how many cuts to make
// (up to 15), and the bytes before it, two for each, where: so the fuzzer
// chooses the cuts while every seed stays a document as it is.
std::vector<std::string> ReadAtChosenCuts(std::string_view content, besedka::RichTextRuns runs) {
  std::vector<std::size_t> cuts;
  if (!content.empty()) {
    const std::size_t count = static_cast<unsigned char>(content.back()) % 16;
    for (std::size_t i = 0; i < count && 2 * i + 3 <= content.size(); ++i) {
      const std::size_t at = content.size() - 3 - 2 * i;
      const std::size_t value = static_cast<unsigned char>(content[at]) * 256u +
                                static_cast<unsigned char>(content[at + 1]);
      cuts.push_back(value % (content.size() + 1));
    }
  }
  cuts.push_back(content.size());
  std::sort(cuts.begin(), cuts.end());
  LineCollector collector;
  besedka::RichTextReader reader(collector, runs);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    reader.Feed(content.substr(from, cut - from));
    from = cut;
  }
  reader.Finish();
  return std::move(collector.lines);
}

std::vector<std::string> ReadInPieces(std::string_view content, std::size_t size, besedka::RichTextRuns runs) {
  LineCollector collector;
  besedka::RichTextReader reader(collector, runs);
  for (std::size_t at = 0; at < content.size(); at += size) reader.Feed(content.substr(at, size));
  reader.Finish();
  return std::move(collector.lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  static_cast<void>(besedka::IsRichText(content));
  const std::vector<std::string> lines = besedka::ReadRichTextLines(content);
  // A line never holds a line break, so every line read can be written.
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  using besedka::RichTextRuns;
  if (besedka::ReadRichTextLines(content, RichTextRuns::kScalar) != lines) std::abort();
  for (const RichTextRuns runs : {RichTextRuns::kVector, RichTextRuns::kScalar}) {
    if (ReadAtChosenCuts(content, runs) != lines) std::abort();
    if (ReadInPieces(content, 1, runs) != lines) std::abort();
  }
  if (besedka::ReadRichTextLines(besedka::test_support::RichTextOf(lines)) != lines) std::abort();
  return 0;
}
