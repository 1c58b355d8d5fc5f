// Fuzz target: the Rich Text reader on any bytes, and the writer on what the
// reader gave: the written document must read back as the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  static_cast<void>(besedka::IsRichText(content));
  const std::vector<std::string> lines = besedka::ReadRichTextLines(content);
  // A line never holds a line break, so every line read can be written.
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  if (besedka::ReadRichTextLines(besedka::WriteRichText(lines)) != lines) std::abort();
  return 0;
}
