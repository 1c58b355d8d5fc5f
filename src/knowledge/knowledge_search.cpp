// Taking key lines apart into their replies, and searching them.
#include "knowledge/knowledge_search.h"

#include <algorithm>

#include "engine/key_line.h"
#include "text/letter_case.h"

namespace besedka {

std::string_view KeyLineReply::Said(std::string_view line) const { return ReplyAt(line, start); }

std::string_view KeyLineReply::Written(std::string_view line) const {
  if (start >= line.size()) return {};
  return line.substr(start, written_end - start);
}

std::vector<KeyLineReply> RepliesOf(std::string_view line) {
  std::vector<KeyLineReply> replies;
  const std::int32_t caret = CaretIndex(line);
  if (caret < 0 || static_cast<std::size_t>(caret) + 1 == line.size()) return replies;
  const auto caret_at = static_cast<std::size_t>(caret);
  for (const std::size_t start : ReplyStarts(line, caret_at)) {
    const std::size_t separator = line.find(';', start);
    replies.push_back({start, separator == std::string_view::npos ? line.size() : separator,
                       start <= caret_at});
  }
  return replies;
}

void FoldedKnowledge::Reset(const std::vector<std::string>& lines) {
  folded_.clear();
  folded_.reserve(lines.size());
  for (const std::string& line : lines) folded_.push_back(FoldLetterCase(line));
}

void FoldedKnowledge::Set(int line, std::string_view text) {
  if (line < 0 || static_cast<std::size_t>(line) >= folded_.size()) return;
  folded_[static_cast<std::size_t>(line)] = FoldLetterCase(text);
}

void FoldedKnowledge::Erase(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= folded_.size()) return;
  folded_.erase(folded_.begin() + line);
}

KnowledgeMatches FoldedKnowledge::Find(const std::vector<std::string>& lines,
                                       std::string_view text, std::size_t most) const {
  KnowledgeMatches matches;
  if (text.empty()) return matches;
  const std::string wanted = FoldLetterCase(text);
  const auto holds = [&wanted](std::string_view folded) {
    return folded.find(wanted) != std::string_view::npos;
  };
  for (std::size_t i = 1; i < lines.size() && i < folded_.size(); ++i) {
    const std::string_view folded = folded_[i];
    // Most lines hold nothing of the text: one pass over each tells.
    if (!holds(folded)) continue;
    const std::string& line = lines[i];
    const std::int32_t caret = CaretIndex(line);
    if (caret < 0) continue;
    const std::string_view key_folded = folded.substr(0, static_cast<std::size_t>(caret));
    const std::vector<KeyLineReply> replies = RepliesOf(line);
    const auto reply_holds = [&](const KeyLineReply& reply) {
      return holds(folded.substr(reply.start, reply.Said(line).size()));
    };
    const bool key_holds = holds(key_folded);
    // The text may stand only across the caret or a ";".
    if (!key_holds && std::none_of(replies.begin(), replies.end(), reply_holds)) continue;
    if (matches.keys.size() == most) {
      ++matches.more;
      continue;
    }
    FoundKey& found = matches.keys.emplace_back();
    found.line = static_cast<int>(i);
    found.key = line.substr(0, static_cast<std::size_t>(caret));
    found.holds_text = key_holds;
    for (const KeyLineReply& reply : replies) {
      found.replies.push_back({std::string(reply.Said(line)), std::string(reply.Written(line)),
                               reply_holds(reply), !reply.in_key});
    }
  }
  return matches;
}

}  // namespace besedka
