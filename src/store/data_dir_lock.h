// One Fairlow at a time on a golfer file.
//
// The lock is taken on directories, not on "Scores.Ran", because the delete-marked operation
// swaps a new file in under that name while the program runs: on the data directory, and, when
// "Scores.Ran" is a symbolic link, also on the directory that holds the file it points to (where
// the working files live). So a second Fairlow that reaches the same golfer file through any
// path or link, from its own folder or from the target's, is refused before it creates or opens
// any file. Hard links are not followed: a golfer file with a second name made by `ln` is out of
// scope.
#pragma once

#include <string>

// True when this process now holds the locks; false, with a one-line reason in *why naming the
// folder that holds the real "Scores.Ran", when another Fairlow holds one, or when a directory
// cannot be opened.
bool LockDataDirectory(std::string* why);
void UnlockDataDirectory();

// True when some process holds the lock of the directory: read from the kernel's table of locks
// (/proc/locks), so the look takes no lock itself and leaves a running Fairlow undisturbed.
bool DirectoryLockHeld(const std::string& directory);
