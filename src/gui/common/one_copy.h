#pragma once

#include <memory>

#include <QString>

namespace rvm::gui {

// The single-instance guard, one file per system: on Windows the named mutex
// "OneCopyMutex", which goes with the process that made it; elsewhere a lock
// file of that name in the user's runtime folder, where a lock left by a copy
// that was killed counts as free.
class OneCopyLock {
public:
    virtual ~OneCopyLock() = default;
};

// Takes the guard, held until the returned object is destroyed; nullptr when
// another copy holds it.
std::unique_ptr<OneCopyLock> TakeOneCopyLock();

// Whether a live copy holds the guard, asked without taking it.
bool OneCopyRuns();

// The lock file that stands for the guard; empty where the guard is no file.
QString OneCopyLockFile();

}  // namespace rvm::gui
