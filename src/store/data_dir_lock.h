// One Fairlow at a time in a directory.
//
// The lock is taken on the directory itself, not on "Scores.Ran", because the delete-marked
// operation swaps a new file in under that name while the program runs. A second Fairlow
// started in the same directory is refused before it creates or opens any file.
#pragma once

#include <string>

// True when this process now holds the lock of the current directory; false, with a one-line
// reason in *why, when another Fairlow holds it or the directory cannot be opened.
bool LockDataDirectory(std::string* why);
void UnlockDataDirectory();

// True when some process holds the lock of the directory: read from the kernel's table of locks
// (/proc/locks), so the look takes no lock itself and leaves a running Fairlow undisturbed.
bool DirectoryLockHeld(const std::string& directory);
