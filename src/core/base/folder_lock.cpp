/*
 * Keeps one table, shared by every thread of the program and keyed by the lock file's full path,
 * of which thread holds a folder, how deeply, and which messages wait for its release. The
 * constructor looks in the table under a mutex: the owning thread only deepens the count,
 * otherwise the lock file is opened and a non-waiting system lock is tried, again every 50 ms
 * until the wait runs out. The destructor undoes one level and, at the outermost, erases the
 * entry, closing the file and its lock, then delivers the held-back messages. Later and HeldHere
 * read the same table.
 */
#include "core/base/folder_lock.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/data_files.h"
#include "core/dbf/os_file.h"
#include "core/file_path.h"

namespace rvm {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(50);

// Atomic because SetFolderLockWait may change it while another thread starts a wait; each
// constructor reads it once to fix its deadline.
std::atomic<int> waitMs{kFolderLockWaitMs};

// The folders this program holds, by the lock file's full path.
struct Holding {
    // The open file keeps the system lock for as long as the entry exists.
    dbf::OsFile file;
    std::thread::id owner;
    // The number of FolderLock objects of the owning thread still alive for this folder.
    int depth = 0;
    // Messages queued by Later's sinks, delivered in order when depth falls to zero.
    std::vector<std::pair<MessageSink, UserMessage>> later;
};

std::mutex& HoldingsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, Holding>& Holdings() {
    static std::map<std::string, Holding> h;
    return h;
}

// One key for one folder, however its path was written.
std::string KeyOf(const AppFolders& folders) {
    std::error_code ec;
    // Different spellings of the same folder, such as "/opt/rvm/" and "/opt/rvm/./", get one key;
    // on error the path is used as given.
    std::filesystem::path p = std::filesystem::weakly_canonical(PathOf(folders.AppDir()), ec);
    if (ec) p = PathOf(folders.AppDir());
    return TextOf(p / LockFileName);
}

dbf::OsFile OpenLockFile(const std::string& path, const AppFolders& folders) {
    try {
        return dbf::OsFile::OpenOrCreate(path);
    } catch (const Error&) {
        // Tells a folder or other non-file at that path apart from a file that cannot be opened,
        // giving each its own message.
        if (dbf::ThereButNotAFile(path))
            throw Error(Format("Файлът %s, с който програмата пази папката си от две "
                               "едновременни операции, не е обикновен файл. Преместете го или "
                               "го изтрийте.",
                               path));
        throw Error(Format("Файлът %s, с който програмата пази папката си от две "
                           "едновременни операции, не може да бъде отворен за запис. Проверете "
                           "дали папката %s е достъпна за запис.",
                           path, folders.AppDir()));
    }
}

std::string WithoutTrailingSlash(std::string folder) {
    // A lone "/" is left as it is rather than emptied.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

}  // namespace

FolderBusy::FolderBusy(const AppFolders& folders)
    : Error(Format("Друга програма работи с папката %s. Опитайте отново.",
                   WithoutTrailingSlash(folders.AppDir()))) {}

void SetFolderLockWait(int milliseconds) { waitMs = milliseconds; }

FolderLock::FolderLock(const AppFolders& folders) : key_(KeyOf(folders)) {
    // The deadline is fixed once: with the default 3000 ms and 50 ms pauses there are about 60
    // attempts before FolderBusy.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs.load());
    // Opened at most once and kept across attempts, so each later attempt only repeats TryLock.
    dbf::OsFile file;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(HoldingsMutex());
            auto it = Holdings().find(key_);
            // Re-entry by the owning thread only raises the depth; no second system lock is taken.
            if (it != Holdings().end() && it->second.owner == std::this_thread::get_id()) {
                ++it->second.depth;
                return;
            }
            // While another thread of this program holds the folder, no lock is tried; this thread
            // waits as another program would.
            if (it == Holdings().end()) {
                if (!file.IsOpen()) file = OpenLockFile(key_, folders);
                // TryLock(0) does not wait; the loop does the waiting, with the mutex let go
                // during each pause.
                if (file.TryLock(0)) {
                    Holding& h = Holdings()[key_];
                    h.file = std::move(file);
                    h.owner = std::this_thread::get_id();
                    h.depth = 1;
                    return;
                }
            }
        }
        if (std::chrono::steady_clock::now() >= until) throw FolderBusy(folders);
        std::this_thread::sleep_for(kRetryPause);
    }
}

FolderLock::~FolderLock() {
    std::vector<std::pair<MessageSink, UserMessage>> later;
    {
        std::lock_guard<std::mutex> guard(HoldingsMutex());
        auto it = Holdings().find(key_);
        // An inner holder only lowers the depth, for example from 2 to 1, and returns with the
        // folder still held.
        if (it == Holdings().end() || --it->second.depth > 0) return;
        // The messages are moved out before the entry is erased and sent after the mutex is let
        // go, so a sink that blocks does not keep other threads or programs out.
        later = std::move(it->second.later);
        // Closing the file lets the lock go.
        Holdings().erase(it);
    }
    for (const auto& [sink, message] : later) {
        try {
            sink(message);
        } catch (...) {
            // A message that cannot be shown must not end the program.
        }
    }
}

MessageSink FolderLock::Later(const MessageSink& sink) const {
    // An empty sink comes back empty, so callers can still test it.
    if (!sink) return sink;
    // The key is captured by value, so the wrapper may outlive this object; when no entry exists
    // or another thread calls it, the message goes straight to `sink`.
    return [key = key_, sink](const UserMessage& message) {
        {
            std::lock_guard<std::mutex> guard(HoldingsMutex());
            auto it = Holdings().find(key);
            if (it != Holdings().end() && it->second.owner == std::this_thread::get_id()) {
                it->second.later.emplace_back(sink, message);
                return;
            }
        }
        sink(message);
    };
}

bool FolderLock::HeldHere(const AppFolders& folders) {
    std::lock_guard<std::mutex> guard(HoldingsMutex());
    auto it = Holdings().find(KeyOf(folders));
    return it != Holdings().end() && it->second.owner == std::this_thread::get_id();
}

void RequireFolderLock(const AppFolders& folders) {
    if (!FolderLock::HeldHere(folders))
        throw std::logic_error("an operation on " + folders.AppDir() +
                               " ran without holding the folder");
}

}  // namespace rvm
