// Bytes from a stream cut into lines ended by LF or CR LF, as IRC servers
// send them, with a bound on what one line may hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace besedka::irc {

class LineBuffer {
 public:
  static constexpr std::size_t kMaxLine = 8192;

  // Appends the lines that bytes complete to lines, without their line ends
  // (a lone CR ends one too); a line past kMaxLine keeps its first kMaxLine
  // bytes.
  void Feed(std::string_view bytes, std::vector<std::string>& lines);

 private:
  std::string partial_;
  bool overlong_ = false;  // the line being gathered is past kMaxLine
};

}  // namespace besedka::irc
