#pragma once

#include <string>

#include "core/base/globals.h"
#include "core/base/user_message.h"
#include "core/error.h"

namespace rvm {

// One operation at a time on a program folder.
//
// Every operation that changes several files of a program folder together
// (an export, a re-created file, saving the parameters or switching the
// employer, the start-up repair and migration, packing a table) runs while
// it holds a write lock on the first byte of the lock file (LockFileName) in
// the program folder. Another program, or another thread of this one, asking
// for the folder meanwhile waits a moment and is then refused with
// FolderBusy; nothing of its operation has happened. The journal of an
// operation (journal.h) is therefore only ever written, finished or removed
// by the holder of the lock, and the file counter is read and advanced by
// one program at a time.
//
// The lock is the system's and goes with the program: a program killed
// while holding it holds nothing. Within one thread the lock may be taken
// again by an operation that runs inside another (an export advances the
// counter); it is let go when the outermost holder ends.
class FolderLock {
public:
    // Waits a moment (SetFolderLockWait) for the folder. FolderBusy when another
    // program keeps it; rvm::Error when the lock file cannot be had.
    explicit FolderLock(const AppFolders& folders);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // `sink` with its messages held back until the folder is let go, so that
    // a message box left open does not keep other programs waiting.
    MessageSink Later(const MessageSink& sink) const;

    // True when this thread holds the lock of `folders`.
    static bool HeldHere(const AppFolders& folders);

private:
    std::string key_;
};

inline constexpr int kFolderLockWaitMs = 3000;

// How long an operation waits for a folder another program holds:
// kFolderLockWaitMs unless changed here (the tests shorten it).
void SetFolderLockWait(int milliseconds);

// Another program is working on the folder.
class FolderBusy : public Error {
public:
    explicit FolderBusy(const AppFolders& folders);
};

// For the functions that only a holder of the lock may call: a logic error
// (a fault of this program, not of the folder) when it is not held.
void RequireFolderLock(const AppFolders& folders);

}  // namespace rvm
