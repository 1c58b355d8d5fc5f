// The key rule of the knowledge file, shared by the lookup and the learning.
#include "engine/key_line.h"

#include <cstring>

namespace besedka {

std::int32_t CaretIndex(std::string_view line) {
  if (line.size() < 2) return -1;
  const void* caret = std::memchr(line.data() + 1, '^', line.size() - 1);
  if (caret == nullptr) return -1;
  return static_cast<std::int32_t>(static_cast<const char*>(caret) - line.data());
}

bool KeyEquals(std::string_view line, std::string_view target) {
  // The key is everything before the first caret at index 1 or later, so it
  // equals target exactly when target is not empty, holds no caret from index
  // 1 on, and the line is target followed by a caret. This compares no more
  // than target's length, however long the line's replies are.
  if (target.empty() || line.size() <= target.size()) return false;
  if (line[target.size()] != '^') return false;
  if (target.find('^', 1) != std::string_view::npos) return false;
  return line.compare(0, target.size(), target) == 0;
}

}  // namespace besedka
