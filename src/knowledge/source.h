// What reading one file to teach from gives: its kind, the people it names,
// and its utterances in order, each knowing the one it answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

enum class SourceKind {
  kDialogue,         // plain text, one utterance a line, a blank line between dialogues
  kConversationLog,  // besedka's own Log.Tovrel
  kTelegram,         // Telegram Desktop's JSON export
  kWhatsApp,         // WhatsApp's exported chat text
};

// The kind's name as the summary prints it: "dialogue", "besedka log",
// "Telegram export", "WhatsApp chat".
std::string_view KindName(SourceKind kind);

// Why a message or a pair teaches nothing, as the summary counts them.
enum class PassReason {
  // Messages, while a file is read.
  kServiceMessage,  // joined, pinned, the chat's own notices; WhatsApp's system lines
  kNoText,          // a sticker, a photo, a voice message ... without text
  kDeleted,         // "This message was deleted"
  kForwarded,       // written by someone else
  // Pairs, while they are taught.
  kOtherSpeaker,    // the answer is not by the person --speaker names
  kAnswerNoWords,   // the answer is empty, only a link or only punctuation
  kAnswerTooLong,   // the answer is longer than kLongestTaughtText
  kSaidNoWords,     // what was said is empty, only a link or only punctuation
  kKeyTooShort,     // what was said is too short to be a key
  kKeyTooLong,      // what was said is longer than the input line holds
  kKeyLatin,        // what was said holds Latin letters
  kKeyLink,         // what was said holds a link
  kKeyCaret,        // what was said holds "^"
  kCount,
};

using PassCounts = std::array<std::uint64_t, static_cast<std::size_t>(PassReason::kCount)>;

// What the summary says of a reason, after the count: "service messages",
// "answers that are empty, only a link or only punctuation", ...
std::string_view PassReasonText(PassReason reason);

inline constexpr std::uint32_t kNone = UINT32_MAX;

// A person a chat names.
struct SourceSpeaker {
  std::string name;  // as the chat shows it, UTF-8
  std::string id;    // Telegram's "from_id" ("user123456"); empty elsewhere
  std::uint64_t messages = 0;
};

struct Utterance {
  std::uint64_t text_begin = 0;  // in TeachingSource::text
  std::uint32_t text_size = 0;
  std::uint32_t speaker = kNone;  // in TeachingSource::speakers; for kinds that name none, 0 or 1
  std::uint32_t answers = kNone;  // the utterance this one answers
  std::uint32_t place = 0;        // the line (message id in Telegram) it starts on
  bool without_text = false;      // a sticker or media: it breaks a run, teaches nothing
};

struct TeachingSource {
  std::string name;  // the file as the person named it, UTF-8
  SourceKind kind = SourceKind::kDialogue;
  // The people the file names, in order of their first message; empty for
  // the kinds that name nobody (a plain dialogue, besedka's log).
  std::vector<SourceSpeaker> speakers;
  std::vector<Utterance> utterances;
  std::string text;  // every utterance's text, Windows-1251, one after another
  std::uint64_t messages = 0;  // messages (lines of a dialogue or a log) read
  PassCounts passed_over{};    // messages passed over while reading

  bool NamesSpeakers() const {
    return kind == SourceKind::kTelegram || kind == SourceKind::kWhatsApp;
  }
  std::string_view TextOf(const Utterance& utterance) const {
    return std::string_view(text).substr(utterance.text_begin, utterance.text_size);
  }
};

// Whether a speaker is the person a --speaker name means: the same name or
// Telegram id, blanks at either end and the letter case of Latin and
// Cyrillic letters aside.
bool SpeakerIs(const SourceSpeaker& speaker, std::string_view wanted);

}  // namespace besedka
