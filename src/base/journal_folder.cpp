// The background fold's thread.
#include "base/journal_folder.h"


namespace besedka {

bool FoldIsDue(bool grown, bool holds_changes, std::chrono::steady_clock::duration idle_for,
               std::chrono::steady_clock::duration idle_after) {
  return grown || (holds_changes && idle_for >= idle_after);
}

JournalFolder::JournalFolder(JournaledFileSystem& journal, std::chrono::milliseconds idle_after,
                             std::chrono::milliseconds poll)
    : journal_(journal), idle_after_(idle_after), poll_(poll), thread_([this] { Run(); }) {}

JournalFolder::~JournalFolder() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

int JournalFolder::folds() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return folds_;
}

void JournalFolder::Run() {
  std::unique_lock<std::mutex> guard(mutex_);
  while (!wake_.wait_for(guard, poll_, [this] { return stopping_; })) {
    guard.unlock();
    const bool due =
        FoldIsDue(journal_.FoldDue(), journal_.HoldsChanges(), journal_.Idle(), idle_after_);
    const bool folded = due && journal_.Fold().folded;
    guard.lock();
    if (folded) ++folds_;
  }
}

}  // namespace besedka
