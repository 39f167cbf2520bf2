/*
 * Keeps one registry of table-write watchers for the whole process, keyed by integer ids, behind
 * one mutex. WatchTableWrites adds a watcher and returns its id for UnwatchTableWrites.
 * ReportTableWrite calls every registered watcher in id order, synchronously, while that mutex is
 * held, so a watcher must not register or unregister.
 */
#include "core/dbf/table_writes.h"

#include <map>
#include <mutex>

namespace rvm::dbf {
namespace {

struct Watchers {
    std::mutex mutex;
    std::map<int, TableWriteWatcher> byId;
    int nextId = 1;
};

// Never destroyed: watchers held by other statics unregister during exit,
// in whatever order the statics go.
Watchers& TheWatchers() {
    static auto* watchers = new Watchers;
    return *watchers;
}

}  // namespace

int WatchTableWrites(TableWriteWatcher watcher) {
    Watchers& w = TheWatchers();
    std::lock_guard lock(w.mutex);
    // Ids start at 1 and only grow, so an id is never handed out twice.
    const int id = w.nextId++;
    w.byId.emplace(id, std::move(watcher));
    return id;
}

void UnwatchTableWrites(int id) {
    Watchers& w = TheWatchers();
    std::lock_guard lock(w.mutex);
    // Erasing an id that is unknown or already removed does nothing.
    w.byId.erase(id);
}

bool TableWritesWatched() {
    Watchers& w = TheWatchers();
    std::lock_guard lock(w.mutex);
    return !w.byId.empty();
}

void ReportTableWrite(const TableWrite& write) {
    Watchers& w = TheWatchers();
    std::lock_guard lock(w.mutex);
    for (auto& [id, watcher] : w.byId) watcher(write);
}

}  // namespace rvm::dbf
