// The values the dialogue keeps from one turn to the next. All Windows-1251.
#pragma once

#include <cstdint>
#include <string>

namespace besedka {

struct DialogueState {
  std::string input_upper;       // this turn's input as typed, uppercased
  std::string prev_reply;        // the reply shown by the last completed turn
  std::string reply;             // this turn's reply, or the last idle remark
  std::int32_t idle_ticks = 0;   // idle seconds since the last turn or remark
};

}  // namespace besedka
