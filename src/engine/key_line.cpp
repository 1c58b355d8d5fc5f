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

std::vector<std::size_t> ReplyStarts(std::string_view line, std::size_t caret) {
  std::vector<std::size_t> starts{caret + 1};
  // The last ";" starts no reply: the draw stops one short of it.
  for (std::size_t i = line.find(';'); i != std::string_view::npos; i = line.find(';', i + 1)) {
    starts.push_back(i + 1);
  }
  if (starts.size() > 1) starts.pop_back();
  return starts;
}

std::string_view ReplyAt(std::string_view line, std::size_t start) {
  if (start >= line.size()) return {};
  const std::size_t end = line.find(';', start + 1);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace besedka
