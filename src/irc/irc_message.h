// One line of the IRC protocol: its tags, its source and its command with
// the parameters, read from the wire and written to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace besedka::irc {

struct Message {
  // The message tags (IRCv3), unescaped, in the order they came; a tag
  // without a value has an empty one.
  std::vector<std::pair<std::string, std::string>> tags;
  std::string source;   // "nick!user@host" or a server's name; empty when absent
  std::string command;  // as sent: "PRIVMSG", "001"; letters uppercased
  std::vector<std::string> params;  // the last one may hold blanks

  // The value of a tag, or nullopt when the message does not carry it.
  std::optional<std::string_view> Tag(std::string_view name) const;
  // The parameter at i, or the empty text past the last one.
  std::string_view Param(std::size_t i) const;
};

// Reads one line, without its line end. Nothing when the line holds no
// command (empty, only a source or only tags). Bytes are kept as they are:
// the parameters are in the wire's encoding.
std::optional<Message> ParseLine(std::string_view line);

// The nick of a source "nick!user@host" (the whole source when it has no
// "!" or "@": a server, or a bare nick).
std::string_view NickOf(std::string_view source);

// A line to send, without its line end: the command and its parameters, the
// last one after ":" when it is empty, holds a blank or starts with ":".
// CR, LF and NUL in a parameter, which would end the line or cut it, are
// replaced by blanks. Only the last parameter may hold blanks.
std::string FormatLine(std::string_view command, const std::vector<std::string>& params);

// Nicks and channel names compared as IRC servers compare them by default
// (rfc1459 case mapping: A-Z and []\~ are the upper forms of a-z and {}|^).
bool SameName(std::string_view a, std::string_view b);

}  // namespace besedka::irc
