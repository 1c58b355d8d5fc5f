// The chat view as the engine sees it: the lines added, in order, each with
// its colour. The window draws the same list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

enum class LineColour {
  kUser,   // black
  kReply,  // red, RGB 255, 0, 0
};

struct ChatLine {
  std::string text;  // Windows-1251
  LineColour colour;
};

class ChatView {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }

  // The text of line i, counting lines as they were added; the empty text
  // for any i outside 0..Count()-1.
  const std::string& Get(int i) const;

  void Add(std::string_view text, LineColour colour);
  void Clear() { lines_.clear(); }

  const std::vector<ChatLine>& Lines() const { return lines_; }

 private:
  std::vector<ChatLine> lines_;
};

}  // namespace besedka
