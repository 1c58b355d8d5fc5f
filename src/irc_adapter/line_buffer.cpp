// The lines of a stream of bytes.
#include "irc_adapter/line_buffer.h"

namespace besedka::irc {

void LineBuffer::Feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (char c : bytes) {
    if (c == '\n' || c == '\r') {
      // The LF of a CR LF ends nothing more: the line it would end is empty
      // and empty lines mean nothing to IRC.
      if (!partial_.empty() || overlong_) lines.push_back(std::move(partial_));
      partial_.clear();
      overlong_ = false;
    } else if (partial_.size() < kMaxLine) {
      partial_ += c;
    } else {
      overlong_ = true;
    }
  }
}

}  // namespace besedka::irc
