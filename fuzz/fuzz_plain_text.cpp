// Fuzz target: splitting plain text into lines, reading a file's content in
// whatever form it has (whole and a byte at a time), and the Windows-1251 /
// UTF-8 conversions, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/content_reader.h"
#include "text/cp1251.h"
#include "base/plain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = besedka::SplitPlainText(content);
  std::string joined;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    joined += line;
    joined += '\n';
  }
  // The same lines with LF after each split the same way.
  if (besedka::SplitPlainText(joined) != lines) std::abort();
  if (joined.size() > content.size() + lines.size()) std::abort();

  // A file's content: no line holds a line break, and pieces give the lines
  // of the whole.
  const std::vector<std::string> content_lines = besedka::ReadContentLines(content);
  for (const std::string& line : content_lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  besedka::ContentLineCollector collector;
  besedka::ContentReader reader(collector);
  for (const char c : content) reader.Write(std::string_view(&c, 1));
  reader.Finish();
  if (collector.lines != content_lines) std::abort();

  // Every Windows-1251 text survives UTF-8; any bytes decode as UTF-8
  // without fault, into at most one byte per input byte.
  if (besedka::Utf8ToCp1251(besedka::Cp1251ToUtf8(content)) != content) std::abort();
  if (besedka::Utf8ToCp1251(content).size() > content.size()) std::abort();
  return 0;
}
