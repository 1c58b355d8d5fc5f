// besedka's conversation log: what the person answered to the program's line.
#include "knowledge/readers.h"

#include "log/conversation_log.h"
#include "log/transcript.h"

namespace besedka::knowledge {
namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

class LogReader : public LineReader {
 public:
  explicit LogReader(ConversationBuilder& builder) : builder_(builder) {}

  void Line(std::string_view utf8, std::uint32_t number) override {
    if (StartsWith(utf8, kReplyPrefix)) {
      builder_.CountMessage();
      program_line_ = builder_.AddUtf8(kProgram, utf8.substr(kReplyPrefix.size()), kNone, number);
      return;
    }
    if (StartsWith(utf8, kUserPrefix)) {
      builder_.CountMessage();
      builder_.AddUtf8(kPerson, utf8.substr(kUserPrefix.size()), program_line_, number);
    }
    // Any other line (the block's rules, date and count) ends the exchange.
    program_line_ = kNone;
  }

 private:
  static constexpr std::uint32_t kPerson = 0;
  static constexpr std::uint32_t kProgram = 1;

  ConversationBuilder& builder_;
  std::uint32_t program_line_ = kNone;
};

}  // namespace

bool IsLogLine(std::string_view utf8) {
  const bool count_line = StartsWith(utf8, kLogCountLineStart) &&
                          StartsWith(utf8.substr(kLogCountLineStart.size()), kLearnedCountLabel);
  return count_line || StartsWith(utf8, kUserPrefix) ||
         StartsWith(utf8, kReplyPrefix);
}

std::unique_ptr<LineReader> MakeLogReader(ConversationBuilder& builder) {
  return std::make_unique<LogReader>(builder);
}

}  // namespace besedka::knowledge
