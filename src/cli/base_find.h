// besedka-base find: the lines of phrase base files that hold a text,
// ignoring letter case.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace besedka {

class FileSystem;

// Prints every line of the files that holds text, ignoring the case of every
// letter Windows-1251 has (Latin, Russian with ё, and the other Cyrillic
// letters), as "FILE:N:LINE" in UTF-8, N counting from 1 as editors count
// lines. text is UTF-8. Without names the phrase base files of the folder
// Base are searched (Words.Dat, W1.Dat, W2.Dat, Pause.Dat, Povtor.Dat,
// BigString.Dat, X.Dat; the conversation log only when named), and those
// that cannot be opened are passed over. A file given by name that cannot
// be read is named on err and the others are still searched. Returns, as
// grep does, 0 when a line was found, 1 when none was, 2 when a file could
// not be read or Base holds no phrase base file.
int FindInBase(const std::string& text, const std::vector<std::string>& names,
               std::ostream& out, std::ostream& err, FileSystem& files);

}  // namespace besedka
