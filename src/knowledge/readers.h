// The reader of each kind of file: what it takes for an utterance, who said
// it and what it answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "knowledge/conversation_builder.h"
#include "knowledge/input_text.h"

namespace besedka::knowledge {

// Takes a text file's lines (UTF-8, numbered from 1) one at a time.
class LineReader {
 public:
  virtual ~LineReader() = default;
  virtual void Line(std::string_view utf8, std::uint32_t number) = 0;
  // After the last line.
  virtual void Finish() {}
};

// A plain dialogue: every line that is not blank is an utterance answering
// the line before it; a blank line ends a dialogue. The two speakers take
// turns, named by nobody.
std::unique_ptr<LineReader> MakeDialogueReader(ConversationBuilder& builder);

// besedka's conversation log: in each block, a "USER:" line answers the
// "CPU:" line right before it. The program's own lines answer nothing.
std::unique_ptr<LineReader> MakeLogReader(ConversationBuilder& builder);
// Whether a line shows a log: its count line or a transcript line.
bool IsLogLine(std::string_view utf8);

// WhatsApp's exported chat: a message starts on a line with its date, time
// and sender, and the lines after it without those belong to it.
std::unique_ptr<LineReader> MakeWhatsAppReader(ConversationBuilder& builder);
// Whether a line starts a WhatsApp message or system line.
bool IsWhatsAppLine(std::string_view utf8);

// Telegram Desktop's JSON export, a single chat's or the whole account's,
// read as it streams (memory stays bounded by one message). Throws
// SourceError for JSON that is broken or cut short, or is no such export.
void ReadTelegramExport(InputBytes& input, ConversationBuilder& builder);

}  // namespace besedka::knowledge
