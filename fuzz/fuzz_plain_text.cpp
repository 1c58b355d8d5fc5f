// Fuzz target: splitting plain text into lines, and the Windows-1251 / UTF-8
// conversions, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.h"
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

  // Every Windows-1251 text survives UTF-8; any bytes decode as UTF-8
  // without fault, into at most one byte per input byte.
  if (besedka::Utf8ToCp1251(besedka::Cp1251ToUtf8(content)) != content) std::abort();
  if (besedka::Utf8ToCp1251(content).size() > content.size()) std::abort();
  return 0;
}
