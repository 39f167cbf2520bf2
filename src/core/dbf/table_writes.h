#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/dbf/format.h"
#include "core/dbf/os_file.h"

namespace rvm::dbf {

// A table file as seen from outside at one moment: which file it is, its
// size and times, and its 32-byte header. Every write of this program stamps
// the header with the time to the millisecond and moves the file's
// modification time, so two equal states mean nobody wrote in between,
// barring a write within the same millisecond and the same tick of the file
// system's clock.
struct TableFileState {
    bool known = false;  // false when the file could not be described
    FileDescription file;
    std::array<char, kHeaderSize> header{};
    bool operator==(const TableFileState&) const = default;
    bool SameFile(const TableFileState& other) const {
        return known && other.known && file.device == other.file.device &&
               file.inode == other.file.inode;
    }
};

// One record written by this process, in place or appended: the file before
// and after the write, the record's number and its bytes as written
// (deletion flag first).
struct TableWrite {
    const TableFileState& before;
    const TableFileState& after;
    std::uint32_t record;
    std::string_view bytes;
};

// Lets a reader that keeps something derived from a table (an index held in
// memory) follow this process's own writes instead of reading the table
// again: it is told of every record written through a TableFile. The
// watcher is called synchronously and must not write to a table.
using TableWriteWatcher = std::function<void(const TableWrite&)>;
int WatchTableWrites(TableWriteWatcher watcher);
void UnwatchTableWrites(int id);
bool TableWritesWatched();
void ReportTableWrite(const TableWrite& write);

}  // namespace rvm::dbf
