// besedka-base edit: a phrase base file corrected in the person's own text
// editor, as a UTF-8 copy, and saved back as the program saves it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace besedka {

class FileSystem;

// What edit takes from outside the phrase base.
struct EditSettings {
  // The editor commands of the environment variables VISUAL and EDITOR,
  // empty when unset; VISUAL wins. Without either the platform's default
  // editor is used (see DefaultEditorCommand in cli/edit_platform.h).
  std::string visual;
  std::string editor;
  // Where the private folder that holds the edited copy is made.
  std::filesystem::path temp_folder;

  // The settings of this process: its environment and the system's folder
  // for temporary files.
  static EditSettings FromProcess();
};

// Lets a person edit the file named name (found as the program finds its
// files) and saves the result:
//  1. the lines are written as UTF-8, line N of the file (counting from 1)
//     on line N of a copy in a new private folder of settings.temp_folder;
//  2. the editor runs on the copy and is waited for;
//  3. when it ends with success and the lines differ from the file's, they
//     are saved under the phrase base lock as the program saves a file
//     (Windows-1251 Rich Text, replaced durably), unless the file changed on
//     disk since it was read, or a line holds characters that Windows-1251
//     cannot hold (each such line is named with its number and characters).
// Messages go to err, each line starting "besedka-base: ". Whenever the
// edit is not saved for a reason other than the editor's failure or the
// absence of changes, the copy is kept and its path printed; otherwise the
// private folder is removed. Returns 0 when the file was saved or nothing
// was changed, 1 when an edit was not saved or the file could not be read.
int EditBaseFile(const std::string& name, const EditSettings& settings, std::ostream& err,
                 FileSystem& files);

}  // namespace besedka
