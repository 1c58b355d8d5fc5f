// The transcript of the current dialogue and its line format.
#pragma once

#include <string_view>

namespace besedka {

class LineStore;

inline constexpr std::string_view kUserPrefix = "USER:     ";  // 10 characters
inline constexpr std::string_view kReplyPrefix = "CPU:     ";  // 9 characters

// Adds the user's line of a turn: the prefix and the phrase as shown.
void RecordUserLine(LineStore& transcript, std::string_view phrase);

// Adds the reply's line of a turn: the prefix and the reply as shown.
void RecordReplyLine(LineStore& transcript, std::string_view reply);

}  // namespace besedka
