// besedka-base learn: teaching the knowledge file from dialogues, besedka's
// log and chat exports, on the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace besedka {

class FileSystem;

// Runs `learn [--speaker NAME] [--dry-run] FILE...`; args are the words
// after "learn". Each FILE is opened from its path as the person named it
// (UTF-8), "-" being standard input (in); the knowledge file is
// Base\Words.Dat of files. The summary goes to out every time; errors, one
// line each starting "besedka-base: ", to err, and the progress to err too
// when show_progress is set (a terminal). Returns 0 when done (a dry run
// too), 1 when a file could not be read, understood or written (nothing is
// then written), 2 for a wrong command line.
int RunBaseLearn(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, FileSystem& files, bool show_progress);

}  // namespace besedka
