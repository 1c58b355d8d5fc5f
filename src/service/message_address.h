// How a group message addresses the bot: a command, a mention "@name".
#pragma once

#include <string>
#include <string_view>

namespace besedka {

// A command at the start of a text: "/name", or "/name@bot" for one bot of
// many in a group, then the end of the text or a blank. On IRC commands are
// "!name", with mark '!'.
struct ChatCommand {
  bool is_command = false;
  std::string name;      // without the mark, lowercase as commands are
  std::string target;    // the bot's name after "@", or empty
  std::string argument;  // what follows the blank, blanks at both ends taken off
};
ChatCommand ParseChatCommand(std::string_view text, char mark = '/');

// Whether the names are the same, letter case aside (a username is Latin
// letters, digits and "_").
bool SameUsername(std::string_view a, std::string_view b);

// Whether text mentions "@username", not as the start of a longer name.
bool MentionsUsername(std::string_view text, std::string_view username);

// text without its mentions of "@username": one at the start goes with the
// comma or colon and the blanks after it ("@bot, привет" is "привет"), one
// elsewhere leaves a single blank; blanks at both ends go.
std::string WithoutMentions(std::string_view text, std::string_view username);

}  // namespace besedka
