// The transcript's two line kinds: the user's phrase and the reply of a turn.
#include "log/transcript.h"

#include <string>

#include "base/line_store.h"

namespace besedka {

void RecordUserLine(LineStore& transcript, std::string_view phrase) {
  std::string line(kUserPrefix);
  line += phrase;
  transcript.Add(line);
}

void RecordReplyLine(LineStore& transcript, std::string_view reply) {
  std::string line(kReplyPrefix);
  line += reply;
  transcript.Add(line);
}

}  // namespace besedka
