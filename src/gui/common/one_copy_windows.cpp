/*
 * Implements the single-copy guard with a named Windows mutex that only has to exist and is never
 * owned; the lock object closes its handle when destroyed.
 */
#include <windows.h>

#include "gui/common/one_copy.h"

namespace rvm::gui {
namespace {

constexpr const wchar_t* kMutexName = L"OneCopyMutex";

class MutexCopy : public OneCopyLock {
public:
    explicit MutexCopy(HANDLE mutex) : mutex_(mutex) {}
    ~MutexCopy() override { CloseHandle(mutex_); }
    MutexCopy(const MutexCopy&) = delete;
    MutexCopy& operator=(const MutexCopy&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace

QString OneCopyLockFile() { return QString(); }

std::unique_ptr<OneCopyLock> TakeOneCopyLock() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    // A mutex another user's copy made cannot even be opened.
    if (!mutex) return nullptr;
    // CreateMutexW also returns a handle to a mutex that already exists; this error says another
    // copy made it, so the handle is closed and no guard is given.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexCopy>(mutex);
}

bool OneCopyRuns() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
    // No mutex to open means no copy runs, unless access was refused because the mutex exists.
    if (!mutex) return GetLastError() == ERROR_ACCESS_DENIED;
    CloseHandle(mutex);
    return true;
}

}  // namespace rvm::gui
