// A program's phrase base kept with the journal for as long as the program
// runs: a journal left behind by a program that was killed is folded when
// the base is opened, folds follow in the background, and the last one comes
// when the program closes the base, so that no journal is left after a run
// that ended cleanly.
#pragma once

#include <memory>

#include "base/file_system.h"
#include "base/journal_folder.h"
#include "base/journaled_file_system.h"

namespace besedka {

class JournaledBase {
 public:
  // background: whether folds come in the background while the program
  // runs (a program that only reads and writes whole files needs none).
  explicit JournaledBase(std::unique_ptr<FileSystem> disk, bool background = true);
  // Closes the base when Close has not.
  ~JournaledBase();
  JournaledBase(const JournaledBase&) = delete;
  JournaledBase& operator=(const JournaledBase&) = delete;

  // The files, as every part of the program reads and writes them.
  FileSystem& files() { return journal_; }
  JournaledFileSystem& journal() { return journal_; }
  // What the fold at opening did.
  const FoldOutcome& opened() const { return opened_; }

  // Starts the folds in the background, when they have not started.
  void FoldInBackground();

  // Stops the folds in the background and folds the journal.
  FoldOutcome Close();

 private:
  std::unique_ptr<FileSystem> disk_;
  JournaledFileSystem journal_;
  FoldOutcome opened_;
  std::unique_ptr<JournalFolder> folder_;
  bool closed_ = false;
};

// A file system that reads and writes the base as the program's does, with
// the journal, but never folds it by itself: for a background job of the
// window, which works on whole files. Owns disk.
std::unique_ptr<FileSystem> MakeJournaledFileSystem(std::unique_ptr<FileSystem> disk);

}  // namespace besedka
