// Putting a file's messages together into utterances, as every reader does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "knowledge/source.h"

namespace besedka::knowledge {

// Messages a person sends one after another, each within this many seconds
// of the one before, are one utterance: people split a thought over several
// messages, and what answers it comes after the last.
inline constexpr std::int64_t kOneUtteranceSeconds = 120;

// After this long a silence, the next message starts a new conversation:
// what someone writes three hours or a day later, without a reply mark,
// answers nothing before it.
inline constexpr std::int64_t kNewConversationSeconds = 3 * 3600;

inline constexpr std::int64_t kUnknownTime = INT64_MIN;

// One message of a messenger's chat.
struct ChatMessage {
  std::uint32_t speaker = kNone;
  std::int64_t time = kUnknownTime;  // seconds; only differences count
  std::string_view text;             // UTF-8
  std::uint32_t replies_to = kNone;  // the utterance it names as answered
  std::uint32_t place = 0;
};

class ConversationBuilder {
 public:
  // The builder adds to source, which must outlive it.
  explicit ConversationBuilder(TeachingSource& source) : source_(source) {}

  // The index of the speaker with this id, or with this name when the id is
  // empty; a speaker not met before is added.
  std::uint32_t SpeakerOf(std::string_view id, std::string_view name);

  // A new utterance of UTF-8 (AddUtf8) or Windows-1251 (AddCp1251) text,
  // answering the utterance `answers` (kNone: none); its index.
  std::uint32_t AddUtf8(std::uint32_t speaker, std::string_view utf8, std::uint32_t answers,
                        std::uint32_t place);
  std::uint32_t AddCp1251(std::uint32_t speaker, std::string_view cp1251,
                          std::uint32_t answers, std::uint32_t place);

  // A messenger's message; the index of the utterance that holds it. A
  // message that says nothing (no letter or digit outside a link: a bare
  // link, smileys) counts as one without text (MessageWithoutText).
  // Otherwise it joins the last utterance when that is the same person's,
  // within kOneUtteranceSeconds of their message before, the message names
  // nothing it answers, and the whole stays within kLongestTaughtText. Else
  // it starts an utterance that answers the one the message names, or else
  // the last one, when that one is another person's (or what the same
  // person's sticker or photo just before it answers). A message more than
  // kNewConversationSeconds after the one before starts a new conversation;
  // one that names what it answers still answers that.
  std::uint32_t Message(const ChatMessage& message);
  // The same, with the message's text already made an utterance text
  // (AppendUtteranceText of it into an empty string), as a reader may have
  // it made on other threads.
  std::uint32_t Message(const ChatMessage& message, std::string_view cleaned);

  // A messenger's message without text (a sticker, a photo, a deleted
  // message); the index of the utterance it belongs to. Right after the
  // same person's utterance it belongs to that one and ends nothing: what
  // the other person says next answers the text before it. Else it starts
  // an utterance without text, and what answers it teaches nothing.
  std::uint32_t MessageWithoutText(std::uint32_t speaker, std::int64_t time,
                                   std::uint32_t place);

  // The messages that follow belong to another conversation (the next chat
  // of an account's export, the next block of a log): none of them joins
  // or answers an utterance before.
  void EndConversation() {
    conversation_start_ = Count();
    last_time_ = kUnknownTime;
    joinable_ = false;
  }

  void PassOver(PassReason reason) { ++source_.passed_over[static_cast<std::size_t>(reason)]; }
  void CountMessage() { ++source_.messages; }

  std::uint32_t Count() const { return static_cast<std::uint32_t>(source_.utterances.size()); }
  std::uint32_t SpeakerOfUtterance(std::uint32_t utterance) const {
    return source_.utterances[utterance].speaker;
  }

 private:
  // Hashing the names and ids looked up as views, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  using SpeakerIndex = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

  std::uint32_t SequentialAnswer(std::uint32_t speaker) const;
  std::uint32_t Start(std::uint32_t speaker, std::string_view cleaned, std::uint32_t answers,
                      std::uint32_t place);
  // Takes the time of a message: starts a new conversation after a long
  // silence, and tells whether the message is close enough to the one
  // before to join it.
  bool MoveTime(std::int64_t time);

  TeachingSource& source_;
  SpeakerIndex speakers_by_id_;
  SpeakerIndex speakers_by_name_;  // the speakers without an id
  std::uint32_t conversation_start_ = 0;
  std::int64_t last_time_ = kUnknownTime;  // of the last message
  bool joinable_ = false;  // the last utterance may take the same person's next text
  std::string part_;  // the cleaned text of the message being added
};

}  // namespace besedka::knowledge
