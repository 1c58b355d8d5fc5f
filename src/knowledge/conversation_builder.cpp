// Utterances from messages: the runs of one person and what each answers.
#include "knowledge/conversation_builder.h"

#include "knowledge/utterance_text.h"

namespace besedka::knowledge {

std::uint32_t ConversationBuilder::SpeakerOf(std::string_view id, std::string_view name) {
  SpeakerIndex& index = id.empty() ? speakers_by_name_ : speakers_by_id_;
  const std::string_view key = id.empty() ? name : id;
  if (const auto found = index.find(key); found != index.end()) return found->second;
  const auto speaker = static_cast<std::uint32_t>(source_.speakers.size());
  source_.speakers.push_back(SourceSpeaker{std::string(name), std::string(id), 0});
  index.emplace(std::string(key), speaker);
  return speaker;
}

std::uint32_t ConversationBuilder::Start(std::uint32_t speaker, std::string_view cleaned,
                                         std::uint32_t answers, std::uint32_t place) {
  Utterance utterance;
  utterance.text_begin = source_.text.size();
  utterance.text_size = static_cast<std::uint32_t>(cleaned.size());
  utterance.speaker = speaker;
  utterance.answers = answers;
  utterance.place = place;
  source_.text += cleaned;
  source_.utterances.push_back(utterance);
  return Count() - 1;
}

std::uint32_t ConversationBuilder::AddUtf8(std::uint32_t speaker, std::string_view utf8,
                                           std::uint32_t answers, std::uint32_t place) {
  part_.clear();
  AppendUtteranceText(utf8, part_);
  return Start(speaker, part_, answers, place);
}

std::uint32_t ConversationBuilder::AddCp1251(std::uint32_t speaker, std::string_view cp1251,
                                             std::uint32_t answers, std::uint32_t place) {
  return Start(speaker, Cp1251UtteranceText(cp1251), answers, place);
}

bool ConversationBuilder::MoveTime(std::int64_t time) {
  const std::int64_t last = last_time_;
  last_time_ = time;
  if (last == kUnknownTime || time == kUnknownTime || time < last) return false;
  if (time - last > kNewConversationSeconds) {
    conversation_start_ = Count();
    return false;
  }
  return time - last <= kOneUtteranceSeconds;
}

std::uint32_t ConversationBuilder::Message(const ChatMessage& message) {
  part_.clear();
  AppendUtteranceText(message.text, part_);
  return Message(message, part_);
}

std::uint32_t ConversationBuilder::Message(const ChatMessage& message, std::string_view cleaned) {
  if (!HasWords(cleaned)) {
    PassOver(PassReason::kNoText);
    return MessageWithoutText(message.speaker, message.time, message.place);
  }
  ++source_.speakers[message.speaker].messages;
  const bool close = MoveTime(message.time);
  if (joinable_ && close && message.replies_to == kNone && Count() > conversation_start_ &&
      source_.utterances.back().speaker == message.speaker) {
    // The joined text is built at the end of the store, where the last
    // utterance's text stands.
    Utterance& last = source_.utterances.back();
    std::string joined(source_.TextOf(last));
    AppendUtteranceText(message.text, joined);
    if (joined.size() <= kLongestTaughtText) {
      source_.text.resize(last.text_begin);
      source_.text += joined;
      last.text_size = static_cast<std::uint32_t>(joined.size());
      return Count() - 1;
    }
  }
  const std::uint32_t answers =
      message.replies_to != kNone
          ? (SpeakerOfUtterance(message.replies_to) != message.speaker ? message.replies_to : kNone)
          : SequentialAnswer(message.speaker);
  joinable_ = true;
  return Start(message.speaker, cleaned, answers, message.place);
}

std::uint32_t ConversationBuilder::SequentialAnswer(std::uint32_t speaker) const {
  if (Count() == conversation_start_) return kNone;
  const Utterance& last = source_.utterances.back();
  if (last.speaker != speaker) return Count() - 1;
  // The same person's photo or sticker in between: their text still
  // answers what came before it.
  return last.without_text ? last.answers : kNone;
}

std::uint32_t ConversationBuilder::MessageWithoutText(std::uint32_t speaker, std::int64_t time,
                                                      std::uint32_t place) {
  ++source_.speakers[speaker].messages;
  const bool close = MoveTime(time);
  if (Count() > conversation_start_ && source_.utterances.back().speaker == speaker) {
    // Within the same person's run it ends nothing; their next text joins
    // the one before it only when it follows soon enough.
    joinable_ = joinable_ && close;
    return Count() - 1;
  }
  joinable_ = false;
  const std::uint32_t index = Start(speaker, "", SequentialAnswer(speaker), place);
  source_.utterances.back().without_text = true;
  return index;
}

}  // namespace besedka::knowledge
