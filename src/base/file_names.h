// Finding the program's file names ("Base\Words.Dat") on a real disk, whose
// letter case and separator may differ from the names the program uses.
#pragma once

#include <filesystem>
#include <string_view>

namespace besedka {

// The path on disk that a file name means. The name's components may be
// separated by "\" or "/"; a relative name is taken from working_dir, an
// absolute one from the root. Each component is looked up in the folder found
// so far ignoring letter case: the exact spelling wins when it exists, and of
// several spellings that differ only in case the first in byte order wins.
// A component that is not there at all (nor is its folder) is kept as given,
// so that a file about to be created gets the name the program asked for.
// "." and ".." are kept as they are. Names are UTF-8. On Windows, whose file
// systems ignore case themselves, the name is only joined to working_dir.
std::filesystem::path ResolveFileName(const std::filesystem::path& working_dir,
                                      std::string_view name);

// The path the name means when every component is spelt on disk exactly as
// in the name: "\" taken as "/", relative to working_dir unless absolute.
// Where a file opens under this path, ResolveFileName gives the same path.
std::filesystem::path ExactFileName(const std::filesystem::path& working_dir,
                                    std::string_view name);

// True when two file name components are the same but for letter case
// (Unicode case folding for UTF-8 names, on Windows the file systems' own
// comparison; ASCII folding for other bytes).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// True when two of the program's file names name the same file: the same
// components, "\" and "/" both separators, each pair the same but for letter
// case (SameNameIgnoringCase). "Base\Words.dat" is "Base/WORDS.DAT".
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace besedka
