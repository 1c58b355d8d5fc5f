// Finding a text in a long run of text fast: sixteen places at a time, each
// tried first on two of the text's bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace besedka {

// Where text first stands in haystack at `from` or later, as
// haystack.find(text, from) says; npos when nowhere. first and second are
// two places in text (each less than its size) whose bytes are tried before
// the rest: the rarer their bytes are in haystack, the faster it goes.
std::size_t FindText(std::string_view haystack, std::string_view text, std::size_t from,
                     std::size_t first, std::size_t second);

}  // namespace besedka
