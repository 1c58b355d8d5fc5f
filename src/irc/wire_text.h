// The text of IRC lines in the encodings Russian networks speak, and long
// replies cut into lines that fit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka::irc {

enum class WireEncoding { kUtf8, kCp1251, kKoi8r };

// The encoding a setting names: "utf-8", "cp1251" or "koi8-r" (letter case
// aside); nothing for any other name.
std::optional<WireEncoding> WireEncodingNamed(std::string_view name);

// A line's text as UTF-8. Set to UTF-8, text that is not valid UTF-8 is
// read as Windows-1251, as Russian clients do. KOI8-R's characters that
// Windows-1251 lacks (its box drawing) become "?": nothing past Windows-1251
// can reach the phrase base anyway.
std::string WireToUtf8(std::string_view bytes, WireEncoding encoding);

// UTF-8 text in the wire's encoding; a character the encoding lacks becomes
// "?".
std::string Utf8ToWire(std::string_view utf8, WireEncoding encoding);

// Cuts text, in the wire's encoding, into pieces of at most max_bytes bytes
// (at least 1): at the last blank that lets a piece fit, which is dropped,
// or, in a word longer than a piece, at the last whole character; never
// inside a UTF-8 character (a room smaller than one character takes that
// character whole). Text that fits is one piece; empty text is none.
std::vector<std::string> SplitToFit(std::string_view text, std::size_t max_bytes,
                                    WireEncoding encoding);

}  // namespace besedka::irc
