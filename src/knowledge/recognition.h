// Telling the kind of a file to teach from by its content, never its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/source.h"

namespace besedka::knowledge {

// Throws SourceError when the first bytes of a file are not text: a zip
// archive (one that could not be opened as such), a NUL byte (outside
// UTF-16, which has its mark), or more control characters than text has
// (more than 1 in 64 of the bytes besides tabs, line breaks and page
// breaks).
void CheckLooksLikeText(std::string_view head);

// Whether the content, after a UTF-8 mark and blanks, starts a JSON object
// (and not a Rich Text document, which starts with "{\rtf"): Telegram's
// export is read as JSON.
bool StartsJson(std::string_view head);

// How many of the first lines a text file's kind is told by.
inline constexpr std::size_t kLinesToTellKind = 200;

// The kind of a text file by its first lines (UTF-8): WhatsApp's when its
// first line that is not blank starts a WhatsApp message; besedka's log when
// one holds the log's count line, or the lines include both transcript
// lines ("USER:     ", "CPU:     "); a plain dialogue otherwise.
SourceKind TextKindOf(const std::vector<std::string>& first_lines);

}  // namespace besedka::knowledge
