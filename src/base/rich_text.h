// Reading and writing the Rich Text form of the phrase base files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// True when the content is a Rich Text document: it starts with "{\rtf",
// possibly after blanks and line breaks.
bool IsRichText(std::string_view content);

// The paragraphs of a Rich Text document as Windows-1251 lines. Text after
// the last paragraph mark is a last line when it is not empty. Formatting
// never changes the text. Malformed input never fails: whatever can be read
// is returned.
std::vector<std::string> ReadRichTextLines(std::string_view content);

// One Rich Text document in Windows-1251 holding every line as a paragraph,
// escaped so that ReadRichTextLines gives back exactly the same lines for
// any bytes except CR and LF.
std::string WriteRichText(const std::vector<std::string>& lines);

}  // namespace besedka
