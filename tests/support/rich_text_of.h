// Test helper: the Rich Text document the program saves for some lines,
// written whole by the program's own writer.
#pragma once

#include <string>
#include <vector>

#include "text/line_sink.h"
#include "rich_text/rich_text.h"

namespace besedka::test_support {

inline std::string RichTextOf(const std::vector<std::string>& lines) {
  ByteCollector document;
  RichTextWriter writer(document);
  for (const std::string& line : lines) writer.Line(line);
  writer.Finish();
  return document.content;
}

}  // namespace besedka::test_support
