// A plain dialogue: one utterance a line, a blank line between dialogues.
#include "knowledge/readers.h"

namespace besedka::knowledge {
namespace {

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\f\v") == std::string_view::npos;
}

class DialogueReader : public LineReader {
 public:
  explicit DialogueReader(ConversationBuilder& builder) : builder_(builder) {}

  void Line(std::string_view utf8, std::uint32_t number) override {
    if (IsBlank(utf8)) {
      last_ = kNone;
      return;
    }
    builder_.CountMessage();
    const std::uint32_t speaker = last_ == kNone ? 0 : 1 - builder_.SpeakerOfUtterance(last_);
    last_ = builder_.AddUtf8(speaker, utf8, last_, number);
  }

 private:
  ConversationBuilder& builder_;
  std::uint32_t last_ = kNone;
};

}  // namespace

std::unique_ptr<LineReader> MakeDialogueReader(ConversationBuilder& builder) {
  return std::make_unique<DialogueReader>(builder);
}

}  // namespace besedka::knowledge
