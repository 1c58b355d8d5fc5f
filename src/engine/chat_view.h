// The chat view as the engine sees it: the lines added, in order, each with
// who said it. The window draws the same list, each speaker in a colour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// Who said a line of the chat view.
enum class Speaker {
  kUser,     // the person: the phrase as shown
  kProgram,  // the program: a reply, or a remark after a silence
};

struct ChatLine {
  std::string text;  // Windows-1251
  Speaker speaker;
};

class ChatView {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }

  // The text of line i, counting lines as they were added; the empty text
  // for any i outside 0..Count()-1.
  const std::string& Get(int i) const;

  void Add(std::string_view text, Speaker speaker);
  void Clear() { lines_.clear(); }

  const std::vector<ChatLine>& Lines() const { return lines_; }

 private:
  std::vector<ChatLine> lines_;
};

}  // namespace besedka
