// The values the dialogue keeps from one turn to the next. All Windows-1251.
#pragma once

#include <cstdint>
#include <string>

namespace besedka {

struct DialogueState {
  std::string InputUpper;      // this turn's input as typed, uppercased
  std::string PrevReply;       // the reply shown by the last completed turn
  std::string PrevReplyUpper;  // the same, uppercased at the start of a turn
  std::string Reply;           // this turn's reply, or the last idle remark
  std::int32_t IdleTicks = 0;  // idle-timer ticks since the last turn or remark

  // Scan cursors, scratch of the stages.
  std::int32_t LineNo = 0;
  std::int32_t CharNo = 0;
  std::int32_t ReplyNo = 0;
};

}  // namespace besedka
