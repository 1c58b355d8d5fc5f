// Taking key lines apart into their replies, and searching them.
#include "knowledge/knowledge_search.h"

#include <algorithm>

#include "engine/key_line.h"
#include "text/letter_case.h"
#include "text/text_search.h"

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
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  folded_.clear();
  folded_.reserve(size);
  starts_.clear();
  starts_.reserve(lines.size());
  for (const std::string& line : lines) {
    starts_.push_back(folded_.size());
    folded_ += FoldLetterCase(line);
    folded_ += '\n';
  }
  byte_counts_.fill(0);
  for (const char c : folded_) ++byte_counts_[static_cast<unsigned char>(c)];
}

std::size_t FoldedKnowledge::FindFrom(std::string_view text, std::size_t from) const {
  // Letters are far from equally common (a word's first ones stand in most
  // lines): the sweep tries the text's two rarest bytes first.
  const auto count = [this, text](std::size_t i) {
    return byte_counts_[static_cast<unsigned char>(text[i])];
  };
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (count(i) < count(rarest)) rarest = i;
  }
  std::size_t next = rarest == 0 ? text.size() - 1 : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != rarest && count(i) < count(next)) next = i;
  }
  return FindText(folded_, text, from, rarest, next);
}

std::string_view FoldedKnowledge::Line(std::size_t line) const {
  const std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : folded_.size();
  return std::string_view(folded_).substr(starts_[line], end - 1 - starts_[line]);
}

void FoldedKnowledge::Set(int line, std::string_view text) {
  if (line < 0 || static_cast<std::size_t>(line) >= starts_.size()) return;
  const auto at = static_cast<std::size_t>(line);
  const std::size_t old_size = Line(at).size();
  folded_.replace(starts_[at], old_size, FoldLetterCase(text));
  for (std::size_t i = at + 1; i < starts_.size(); ++i) {
    starts_[i] = starts_[i] - old_size + text.size();
  }
}

void FoldedKnowledge::Erase(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= starts_.size()) return;
  const auto at = static_cast<std::size_t>(line);
  const std::size_t size = Line(at).size() + 1;
  folded_.erase(starts_[at], size);
  starts_.erase(starts_.begin() + line);
  for (std::size_t i = at; i < starts_.size(); ++i) starts_[i] -= size;
}

namespace {

// Whether the place where a key line's folded text first holds wanted (at)
// shows alone that its key or one of its replies holds it. For a text
// without "^" and ";" the place lies in the key, or in a stretch between
// separators, which is a reply when a ";" closes it or when it is the first
// after the caret. False where only taking the replies apart tells: a text
// with separators, a place in the unclosed end of the line.
bool SurelyHeldAt(std::string_view folded, std::size_t caret, std::size_t at,
                  std::string_view wanted) {
  if (wanted.find_first_of("^;") != std::string_view::npos) return false;
  const std::size_t end = at + wanted.size();
  if (end <= caret) return true;
  if (folded.find(';', end) != std::string_view::npos) return true;
  return folded.substr(caret + 1, at - caret - 1).find(';') == std::string_view::npos;
}

}  // namespace

KnowledgeMatches FoldedKnowledge::Find(const std::vector<std::string>& lines,
                                       std::string_view text, std::size_t most) const {
  KnowledgeMatches matches;
  // No line holds a line end.
  if (text.empty() || text.find('\n') != std::string_view::npos) return matches;
  const std::string wanted = FoldLetterCase(text);
  const auto holds = [&wanted](std::string_view folded) {
    return folded.find(wanted) != std::string_view::npos;
  };
  const std::string_view all = folded_;
  const std::size_t count = std::min(lines.size(), starts_.size());
  // From line 1 on: line 0 is the title. One sweep finds the next line that
  // holds the text; most hold nothing of it.
  std::size_t i = 1;
  for (std::size_t from = count > 1 ? starts_[1] : all.size(); from < all.size(); ++i) {
    const std::size_t hit_at = FindFrom(wanted, from);
    if (hit_at == std::string_view::npos) break;
    while (i + 1 < starts_.size() && starts_[i + 1] <= hit_at) ++i;
    if (i >= count) break;
    from = i + 1 < starts_.size() ? starts_[i + 1] : all.size();
    const std::string_view folded = Line(i);
    const std::size_t at = hit_at - starts_[i];
    const std::string& line = lines[i];
    const std::int32_t caret = CaretIndex(line);
    if (caret < 0) continue;
    // Past the lines listed, a line is only counted: where the text stands
    // in it mostly tells, with no need to take its replies apart.
    if (matches.keys.size() == most &&
        SurelyHeldAt(folded, static_cast<std::size_t>(caret), at, wanted)) {
      ++matches.more;
      continue;
    }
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
