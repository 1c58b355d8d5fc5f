#include "engine/chat_view.h"

namespace besedka {

const std::string& ChatView::Get(int i) const {
  static const std::string kEmpty;
  if (i < 0 || i >= Count()) return kEmpty;
  return lines_[static_cast<std::size_t>(i)].text;
}

void ChatView::Add(std::string_view text, Speaker speaker) {
  lines_.push_back(ChatLine{std::string(text), speaker});
}

}  // namespace besedka
