// Commands and mentions in a chat message.
#include "service/message_address.h"

#include <cstddef>

#include "text/letter_case.h"

namespace besedka {
namespace {

// Splits a leading command into name, target and argument, and finds or removes "@username"
// mentions. MentionsUsername and WithoutMentions both search through FindMention, so they agree on
// what counts as a mention. Names are judged byte by byte as ASCII letters, digits and "_", so a
// Cyrillic letter or a comma ends a name.
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where "@username" stands in text from position from on, as a whole name,
// or npos.
std::size_t FindMention(std::string_view text, std::string_view username, std::size_t from) {
  const std::size_t length = username.size() + 1;
  for (std::size_t at = text.find('@', from); at != std::string_view::npos;
       at = text.find('@', at + 1)) {
    // Later '@' signs leave even less room, so the search can end here. This also keeps the index
    // at + length within the text.
    if (text.size() - at < length) return std::string_view::npos;
    const bool whole = at + length == text.size() || !IsNameCharacter(text[at + length]);
    if (whole && SameUsername(text.substr(at + 1, username.size()), username)) return at;
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

ChatCommand ParseChatCommand(std::string_view text, char mark) {
  ChatCommand command;
  if (!text.starts_with(mark)) return command;
  std::size_t end = 1;
  while (end < text.size() && IsNameCharacter(text[end])) ++end;
  if (end == 1) return command;
  std::size_t target_end = end;
  if (end < text.size() && text[end] == '@') {
    target_end = end + 1;
    while (target_end < text.size() && IsNameCharacter(text[target_end])) ++target_end;
  }
  // "/start, hi" is ordinary text. "/start@bot hi" has end 6 and target_end 10, which gives name
  // "start", target "bot" and argument "hi".
  if (target_end < text.size() && text[target_end] != ' ' && text[target_end] != '\n') {
    return command;
  }
  command.is_command = true;
  for (char c : text.substr(1, end - 1)) command.name.push_back(AsciiLower(c));
  if (target_end > end) command.target.assign(text.substr(end + 1, target_end - end - 1));
  if (target_end < text.size()) command.argument = Trimmed(text.substr(target_end + 1));
  return command;
}

bool SameUsername(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

bool MentionsUsername(std::string_view text, std::string_view username) {
  return !username.empty() && FindMention(text, username, 0) != std::string_view::npos;
}

std::string WithoutMentions(std::string_view text, std::string_view username) {
  std::string result;
  bool at_start = true;  // nothing but mentions and blanks so far
  std::size_t from = 0;
  while (true) {
    // With an empty username the whole text is one piece and only gets trimmed.
    const std::size_t at =
        username.empty() ? std::string_view::npos : FindMention(text, username, from);
    std::string_view piece = text.substr(from, at == std::string_view::npos ? at : at - from);
    // at_start stays true until a piece has words, so "@bot, @bot: hi" loses both marks and gives
    // "hi", while a comma after a later mention stays.
    if (at_start && from > 0) {
      // Right after a mention at the start: its comma or colon goes with it.
      piece = Trimmed(piece);
      if (piece.starts_with(',') || piece.starts_with(':')) piece.remove_prefix(1);
    }
    piece = Trimmed(piece);
    if (!piece.empty()) {
      if (!result.empty()) result.push_back(' ');
      result.append(piece);
      at_start = false;
    }
    if (at == std::string_view::npos) return result;
    from = at + username.size() + 1;
  }
}

}  // namespace besedka
