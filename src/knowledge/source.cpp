// The names of kinds and reasons, and who a --speaker name means.
#include "knowledge/source.h"

#include "text/text_encodings.h"

namespace besedka {
namespace {

// The text with blanks at either end dropped and Latin and Cyrillic
// capitals made small, as code points.
std::u32string Folded(std::string_view utf8) {
  std::u32string folded;
  while (!utf8.empty()) {
    const Utf8Character character = DecodeUtf8Character(utf8);
    char32_t c = character.length == 0 ? U'\uFFFD' : character.code_point;
    utf8.remove_prefix(character.length == 0 ? 1 : character.length);
    if (c >= U'A' && c <= U'Z') c += 0x20;
    else if (c >= 0x0410 && c <= 0x042F) c += 0x20;  // А..Я
    else if (c >= 0x0400 && c <= 0x040F) c += 0x50;  // Ѐ..Џ, Ё among them
    folded += c;
  }
  const std::size_t start = folded.find_first_not_of(U" \t");
  if (start == std::u32string::npos) return {};
  const std::size_t end = folded.find_last_not_of(U" \t");
  return folded.substr(start, end - start + 1);
}

}  // namespace

std::string_view KindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::kDialogue:
      return "dialogue";
    case SourceKind::kConversationLog:
      return "besedka log";
    case SourceKind::kTelegram:
      return "Telegram export";
    case SourceKind::kWhatsApp:
      return "WhatsApp chat";
  }
  return "";
}

std::string_view PassReasonText(PassReason reason) {
  switch (reason) {
    case PassReason::kServiceMessage:
      return "service messages and notices";
    case PassReason::kNoText:
      return "stickers and media without text";
    case PassReason::kDeleted:
      return "deleted messages";
    case PassReason::kForwarded:
      return "forwarded messages";
    case PassReason::kOtherSpeaker:
      return "answers by someone else than --speaker";
    case PassReason::kAnswerNoWords:
      return "answers that are empty, only a link or only punctuation";
    case PassReason::kAnswerTooLong:
      return "answers longer than 255 characters";
    case PassReason::kSaidNoWords:
      return "answers to something empty, only a link or only punctuation";
    case PassReason::kKeyTooShort:
      return "answers to a phrase too short to be a key";
    case PassReason::kKeyTooLong:
      return "answers to a phrase longer than 255 characters";
    case PassReason::kKeyLatin:
      return "answers to a phrase with Latin letters";
    case PassReason::kKeyLink:
      return "answers to a phrase with a link";
    case PassReason::kKeyCaret:
      return "answers to a phrase with ^";
    case PassReason::kCount:
      break;
  }
  return "";
}

bool SpeakerIs(const SourceSpeaker& speaker, std::string_view wanted) {
  const std::u32string folded = Folded(wanted);
  if (folded.empty()) return false;
  return Folded(speaker.name) == folded || (!speaker.id.empty() && Folded(speaker.id) == folded);
}

}  // namespace besedka
