// Folding the journal in the background: once the base has been idle for a
// few seconds, or as soon as the journal has grown past its share, so that
// no fold holds up a person in the middle of a conversation.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/journaled_file_system.h"

namespace besedka {

// How long the base stays unused before its journal is folded.
inline constexpr std::chrono::milliseconds kIdleBeforeFold{3000};

// Whether a fold is due: the journal has grown past its share (or was left
// cut short), or it holds changes and the base has been idle long enough.
bool FoldIsDue(bool grown, bool holds_changes, std::chrono::steady_clock::duration idle_for,
               std::chrono::steady_clock::duration idle_after);

// Looks at the journal every `poll` on a thread of its own, and folds it
// when FoldIsDue says so. Stopped by its destruction, which waits for a fold
// in progress.
class JournalFolder {
 public:
  JournalFolder(JournaledFileSystem& journal, std::chrono::milliseconds idle_after = kIdleBeforeFold,
                std::chrono::milliseconds poll = std::chrono::milliseconds(250));
  ~JournalFolder();
  JournalFolder(const JournalFolder&) = delete;
  JournalFolder& operator=(const JournalFolder&) = delete;

  // The folds done so far.
  int folds() const;

 private:
  void Run();

  JournaledFileSystem& journal_;
  const std::chrono::milliseconds idle_after_;
  const std::chrono::milliseconds poll_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int folds_ = 0;
  std::thread thread_;
};

}  // namespace besedka
