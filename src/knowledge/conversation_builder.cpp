// Utterances from messages: the runs of one person and what each answers.
#include "knowledge/conversation_builder.h"

#include "knowledge/utterance_text.h"

namespace besedka::knowledge {

std::uint32_t ConversationBuilder::SpeakerOf(std::string_view id, std::string_view name) {
  for (std::uint32_t i = 0; i < source_.speakers.size(); ++i) {
    const SourceSpeaker& speaker = source_.speakers[i];
    if (id.empty() ? speaker.id.empty() && speaker.name == name : speaker.id == id) return i;
  }
  source_.speakers.push_back(SourceSpeaker{std::string(name), std::string(id), 0});
  return static_cast<std::uint32_t>(source_.speakers.size() - 1);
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

std::uint32_t ConversationBuilder::Message(const ChatMessage& message) {
  ++source_.speakers[message.speaker].messages;
  part_.clear();
  AppendUtteranceText(message.text, part_);
  const std::int64_t last_time = last_time_;
  last_time_ = message.time;
  const bool in_conversation = Count() > conversation_start_;
  if (in_conversation) {
    Utterance& last = source_.utterances.back();
    const bool same_run = !last.without_text && last.speaker == message.speaker &&
                          message.replies_to == kNone && last_time != kUnknownTime &&
                          message.time != kUnknownTime && message.time >= last_time &&
                          message.time - last_time <= kOneUtteranceSeconds;
    if (same_run) {
      // The joined text is built at the end of the store, where the last
      // utterance's text stands.
      std::string joined(source_.TextOf(last));
      AppendUtteranceText(message.text, joined);
      if (joined.size() <= kLongestTaughtText) {
        source_.text.resize(last.text_begin);
        source_.text += joined;
        last.text_size = static_cast<std::uint32_t>(joined.size());
        return Count() - 1;
      }
    }
  }
  const std::uint32_t answers =
      message.replies_to != kNone
          ? (SpeakerOfUtterance(message.replies_to) != message.speaker ? message.replies_to : kNone)
          : SequentialAnswer(message.speaker);
  return Start(message.speaker, part_, answers, message.place);
}

std::uint32_t ConversationBuilder::SequentialAnswer(std::uint32_t speaker) const {
  if (Count() == conversation_start_) return kNone;
  const Utterance& last = source_.utterances.back();
  if (last.speaker != speaker) return Count() - 1;
  // The same person's photo or sticker in between: their text still
  // answers what came before it.
  return last.without_text ? last.answers : kNone;
}

std::uint32_t ConversationBuilder::MessageWithoutText(std::uint32_t speaker,
                                                      std::uint32_t place) {
  ++source_.speakers[speaker].messages;
  last_time_ = kUnknownTime;
  const std::uint32_t index = Start(speaker, "", SequentialAnswer(speaker), place);
  source_.utterances.back().without_text = true;
  return index;
}

}  // namespace besedka::knowledge
