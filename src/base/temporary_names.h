// The names of the files that the disk file system keeps in the folder Base
// besides the data: the temporary files of replacements and the lock file.
#pragma once

#include <string>
#include <string_view>

namespace besedka {

// The lock file that LockBase holds, inside the folder Base.
inline constexpr char kLockFileName[] = ".besedka.lock";

// A name for the temporary file of a replacement of target_name (a file name
// without its folder) that no other writer is using, with a random part:
// ".Words.Dat.k3x9qa.tmp". A long target name is cut to leave room for the
// rest within the longest file name most systems take.
std::string TemporaryName(std::string_view target_name);

// Whether a name has the shape TemporaryName gives: a dot, a target name, a
// dot, six random letters or digits (lowercase), ".tmp". Only such names are
// cleared away as the temporaries of writers that died.
bool IsTemporaryName(std::string_view name);

}  // namespace besedka
