// Test helper: the Rich Text document the program saves for some lines,
// written whole by the program's own writer.
#pragma once

#include <string>
#include <vector>

#include "base/line_sink.h"
#include "base/rich_text.h"

namespace besedka::testing {

inline std::string RichTextOf(const std::vector<std::string>& lines) {
  ByteCollector document;
  RichTextWriter writer(document);
  for (const std::string& line : lines) writer.Line(line);
  writer.Finish();
  return document.content;
}

}  // namespace besedka::testing
