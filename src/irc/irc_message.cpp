// The IRC line format: "@tags :source COMMAND param param :last param".
#include "irc/irc_message.h"

#include <cctype>

namespace besedka::irc {
namespace {

// A tag's value with its escapes undone: "\:" is ";", "\s" a blank, "\\" a
// backslash, "\r" and "\n" CR and LF; any other escaped character stands for
// itself, and a lone backslash at the end is dropped.
std::string UnescapeTagValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) break;
    switch (value[i]) {
      case ':': out += ';'; break;
      case 's': out += ' '; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: out += value[i]; break;
    }
  }
  return out;
}

void ParseTags(std::string_view text, Message& message) {
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view tag = text.substr(0, end);
    if (!tag.empty()) {
      const std::size_t equals = tag.find('=');
      message.tags.emplace_back(
          std::string(tag.substr(0, equals)),
          equals == std::string_view::npos ? std::string() : UnescapeTagValue(tag.substr(equals + 1)));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// The next word of rest, up to a blank, and rest after the blanks that
// follow it.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  const std::size_t next = rest.find_first_not_of(' ');
  rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  return word;
}

char FoldName(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  switch (c) {
    case '[': return '{';
    case ']': return '}';
    case '\\': return '|';
    case '~': return '^';
    default: return c;
  }
}

}  // namespace

std::optional<std::string_view> Message::Tag(std::string_view name) const {
  for (const auto& [key, value] : tags) {
    if (key == name) return std::string_view(value);
  }
  return std::nullopt;
}

std::string_view Message::Param(std::size_t i) const {
  return i < params.size() ? std::string_view(params[i]) : std::string_view();
}

std::optional<Message> ParseLine(std::string_view line) {
  Message message;
  std::string_view rest = line;
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(start);
  if (rest.front() == '@') {
    rest.remove_prefix(1);
    ParseTags(NextWord(rest), message);
  }
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
    message.source.assign(NextWord(rest));
  }
  const std::string_view command = NextWord(rest);
  if (command.empty()) return std::nullopt;
  for (char c : command) message.command += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!rest.empty()) {
    if (rest.front() == ':') {
      message.params.emplace_back(rest.substr(1));
      break;
    }
    message.params.emplace_back(NextWord(rest));
  }
  return message;
}

std::string_view NickOf(std::string_view source) {
  return source.substr(0, source.find_first_of("!@"));
}

std::string FormatLine(std::string_view command, const std::vector<std::string>& params) {
  std::string line(command);
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::string param = params[i];
    const bool last = i + 1 == params.size();
    for (char& c : param) {
      if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    }
    line += ' ';
    if (last && (param.empty() || param.find(' ') != std::string::npos || param.front() == ':')) {
      line += ':';
    }
    line += param;
  }
  return line;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldName(a[i]) != FoldName(b[i])) return false;
  }
  return true;
}

}  // namespace besedka::irc
