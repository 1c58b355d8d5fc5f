// The kind of a file to teach from, by its content.
#include "knowledge/recognition.h"

#include "knowledge/chat_archive.h"
#include "knowledge/input_text.h"
#include "knowledge/readers.h"
#include "knowledge/run_control.h"
#include "log/transcript.h"
#include "rich_text/rich_text.h"

namespace besedka::knowledge {

void CheckLooksLikeText(std::string_view head) {
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") return;
  if (IsZipArchive(head)) {
    throw SourceError("it is a .zip archive, which is read only from a file, not from a pipe "
                      "nor from inside another archive");
  }
  RefuseNulBytes(head);
  std::size_t controls = 0;
  for (const char c : head) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
        byte != '\v') {
      ++controls;
    }
  }
  if (controls * 64 > head.size()) {
    throw SourceError("it holds control characters, so it is not text (a picture, an archive "
                      "or a program?)");
  }
}

bool StartsJson(std::string_view head) {
  const std::string_view start = AfterMarkAndBlanks(head);
  return !start.empty() && start[0] == '{' && !IsRichText(start);
}

SourceKind TextKindOf(const std::vector<std::string>& first_lines) {
  bool user_line = false;
  bool reply_line = false;
  for (const std::string& line : first_lines) {
    if (line.rfind(kUserPrefix, 0) == 0) {
      user_line = true;
    } else if (line.rfind(kReplyPrefix, 0) == 0) {
      reply_line = true;
    } else if (IsLogLine(line)) {
      return SourceKind::kConversationLog;
    }
  }
  if (user_line && reply_line) return SourceKind::kConversationLog;
  for (const std::string& line : first_lines) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    return IsWhatsAppLine(line) ? SourceKind::kWhatsApp : SourceKind::kDialogue;
  }
  return SourceKind::kDialogue;
}

}  // namespace besedka::knowledge
