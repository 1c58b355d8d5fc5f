// Keeping a file that was found damaged, as it was, beside it, before it is
// saved over.
#pragma once

#include <string>
#include <string_view>

namespace besedka {

class FileSystem;

// A file found damaged, and the name it was kept under.
struct KeptCopy {
  std::string file;  // "Base\Words.Dat"
  std::string copy;  // "Base\Words.Dat.damaged"
};

// Copies the file, byte for byte and durably, to a name beside it that no
// file has yet: NAME.damaged, else NAME.damaged-2, NAME.damaged-3 ... up
// to NAME.damaged-99; gives that name. Nothing is overwritten. Throws
// StoreError when the file cannot be read (the load's messages) or the copy
// cannot be made (the save's messages, naming the copy).
std::string KeepDamagedFile(FileSystem& files, std::string_view name);

}  // namespace besedka
