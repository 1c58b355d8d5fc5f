// Test helpers that each system does its own way, defined with that system's
// disk file system tests: trying the base lock as another holder, and moving
// a folder's time on.
#pragma once

#include <filesystem>

namespace besedka {

// Tries, without waiting, to lock the lock file through a handle of its own,
// as another process would.
bool OtherHolderCanLock(const std::filesystem::path& lock_file);

// Moves a folder's modification time one second on, as a file created in it
// does, whatever the clock's granularity.
void MoveFolderTimeOn(const std::filesystem::path& folder);

}  // namespace besedka
