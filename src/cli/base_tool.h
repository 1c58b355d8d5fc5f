// The line-store tool besedka-base: shows phrase base files exactly as the
// program loads them and writes them exactly as the program saves them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace besedka {

class FileSystem;
struct EditSettings;
struct KeptCopy;

// Runs one command of the tool; args are the words after the program name.
//   cat FILE    prints the lines of FILE as UTF-8, each followed by LF;
//   count FILE  prints the number of lines of FILE;
//   save [--empty] FILE
//               replaces FILE with the UTF-8 lines of in (LF, CR LF or CR
//               line ends) as a Windows-1251 Rich Text document, holding the
//               base lock of files while it does; input that holds no text
//               (nothing, or only line breaks) is refused unless --empty is
//               given;
//   find TEXT [FILE...]
//               prints the lines that hold TEXT, ignoring letter case, and
//               returns as grep does (see FindInBase in cli/base_find.h);
//   edit FILE   lets the person edit FILE in a text editor and saves the
//               result (see EditBaseFile in cli/base_edit.h), with the
//               editor and temporary folder of edit;
//   --help      prints the usage on out.
// FILE is passed to files as given, so it is found as the program finds its
// own names. Errors go to err as one line "besedka-base: ...". Unless a
// command says otherwise, returns 0 on success, 1 when a file cannot be read
// or written or the input cannot be saved, 2 for a wrong command line.
// The end of a command that printed on out: flushes it and returns 0, or,
// when out could not take it all, says so on err and returns 1.
int FinishOutput(std::ostream& out, std::ostream& err);

// The line that says a file found cut was kept before a save over it:
// "besedka-base: Base\Words.Dat was cut short; before it was saved over, it
// was kept as it was: Base\Words.Dat.damaged", UTF-8, with its line break.
std::string KeptCopyNotice(const KeptCopy& kept);

int RunBaseTool(const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err, FileSystem& files,
                const EditSettings& edit);

// The same, edit taking its editor and temporary folder from the process.
int RunBaseTool(const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err, FileSystem& files);

}  // namespace besedka
