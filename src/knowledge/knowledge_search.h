// Finding what the knowledge file holds of a text: the key lines whose key
// or one of whose replies holds it, letter case aside as besedka-base find
// ignores it, each with its replies as the program says them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// One reply of a key line, as the lookup takes it (see ReplyStarts in
// engine/key_line.h) and as it is written.
struct KeyLineReply {
  // Where the lookup starts it.
  std::size_t start = 0;
  // Where its written text ends: at its own ";", or at the line's end when
  // no ";" follows. An empty written reply (the second of "А.;;Б.;") ends
  // where it starts, although the lookup says ";Б." for it.
  std::size_t written_end = 0;
  // It starts inside the key, after a ";" of the key: a piece of the key
  // and of the replies that no one wrote as a reply. Only removing the key
  // line takes it away.
  bool in_key = false;

  // What the program says for it.
  std::string_view Said(std::string_view line) const;
  // The text written for it, without its ";".
  std::string_view Written(std::string_view line) const;
};

// The replies the lookup can give of a key line, in its order: none for a
// line without a caret (line 0 and lines that are not key lines) or whose
// caret is its last character (a key without replies yet).
std::vector<KeyLineReply> RepliesOf(std::string_view line);

struct FoundReply {
  std::string text;          // Windows-1251, as the program says it
  std::string written;       // as written in the line, without its ";"
  bool holds_text = false;   // the searched text is in it
  bool correctable = false;  // not in_key: it can be removed or changed
};

struct FoundKey {
  int line = 0;              // in the knowledge file, from 0
  std::string key;           // Windows-1251
  bool holds_text = false;   // the searched text is in the key itself
  std::vector<FoundReply> replies;  // every reply of the line, in RepliesOf's order
};

struct KnowledgeMatches {
  std::vector<FoundKey> keys;  // in the order of the file
  std::size_t more = 0;        // further key lines that hold the text, not listed
};

// The lines of a knowledge file, kept also with their letter case folded
// (FoldLetterCase) in one run of text, a line end after each, so that a
// search as the person types reads no line twice and passes over the lines
// that hold nothing of the text in one sweep.
class FoldedKnowledge {
 public:
  void Reset(const std::vector<std::string>& lines);
  void Set(int line, std::string_view text);
  void Erase(int line);

  // The key lines from line 1 on whose key or one of whose replies holds
  // text (Windows-1251), letter case aside, the first `most` of them listed
  // and the rest counted. lines are the lines Reset and the changes since
  // have given. An empty text finds nothing.
  KnowledgeMatches Find(const std::vector<std::string>& lines, std::string_view text,
                        std::size_t most) const;

 private:
  // The line's folded text.
  std::string_view Line(std::size_t line) const;

  // Where text (folded) first stands in folded_ from `from` on, or npos.
  std::size_t FindFrom(std::string_view text, std::size_t from) const;

  std::string folded_;                // every line folded, each followed by "\n"
  std::vector<std::size_t> starts_;   // where each line starts in folded_
  // How often each byte stands in folded_ as last Reset it: a search looks
  // for the text's rarest byte first. The changes since leave it as it
  // was; it guides only the speed.
  std::array<std::size_t, 256> byte_counts_{};
};

}  // namespace besedka
