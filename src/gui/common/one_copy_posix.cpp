#include <signal.h>

#include <cerrno>

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include "gui/common/one_copy.h"

namespace rvm::gui {
namespace {

class LockFileCopy : public OneCopyLock {
public:
    explicit LockFileCopy(const QString& path) : file(path) {
        // A running copy holds its lock however long it runs; only a lock
        // whose process is gone is stale.
        file.setStaleLockTime(0);
    }
    QLockFile file;
};

}  // namespace

QString OneCopyLockFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/OneCopyMutex.lock");
}

std::unique_ptr<OneCopyLock> TakeOneCopyLock() {
    auto lock = std::make_unique<LockFileCopy>(OneCopyLockFile());
    if (!lock->file.tryLock(0)) return nullptr;
    return lock;
}

bool OneCopyRuns() {
    // Trying the lock would take it for a moment from a copy that is just
    // starting; the holder named in the file is asked after instead.
    QLockFile file(OneCopyLockFile());
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application) || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace rvm::gui
