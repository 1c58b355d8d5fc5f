// Finding key lines of the knowledge file: the line that answers an input,
// and the line of a key. Each comes twice: through the store's key index,
// and as the plain scan of every line, which gives the same line and is
// taken where the index does not reach (an input or key longer than any key
// it holds) or is not worth making yet (see PhraseBaseStore::Keys).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

class PhraseBaseStore;

// The first line from line 1 that has a caret (at index 1 or later), at
// least one character after it, and a key that the scanner finds in input;
// -1 when none.
int FirstAnsweringLine(PhraseBaseStore& store, std::string_view input);
int FirstAnsweringLineByScan(const std::vector<std::string>& lines, std::string_view input);

// The first line from line 1 whose key equals key exactly; -1 when none.
int FirstLineWithKey(PhraseBaseStore& store, std::string_view key);
int FirstLineWithKeyByScan(const std::vector<std::string>& lines, std::string_view key);

}  // namespace besedka
