#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dbf/format.h"
#include "core/dbf/os_file.h"
#include "core/dbf/table_writes.h"

namespace rvm::dbf {

// Where the lock bytes of a table lie. Record locks sit above 2^30 so that
// they never cover data a reader needs; with an index attached they move
// below the append lock, counting down from it.
struct DefaultLockProtocol {
    static constexpr std::int64_t kRecordBase = std::int64_t(1) << 30;
    static constexpr std::int64_t kAppendByte = (std::int64_t(1) << 31) - 2;
    static constexpr std::int64_t kWholeFileLength = (std::int64_t(1) << 31) - 1;
    static constexpr int kAppendPauseMs = 50;

    static std::int64_t RecordByte(std::uint32_t n, std::uint16_t headerLength,
                                   std::uint16_t recordLength, bool indexAttached) {
        if (indexAttached) return kAppendByte - std::int64_t(n);
        return kRecordBase + headerLength + std::int64_t(recordLength) * (std::int64_t(n) - 1);
    }
};

// What an opened table waits for. An append waits this long for another
// opener's append lock, trying again every kAppendPauseMs, before it gives
// up; record locks are tried once.
struct TableFileOptions {
    std::chrono::milliseconds appendLockWait{5000};
};

// One opened table file: its header, its columns and the record-level reads,
// writes and locks that DbfTable and DbfDataSet share. It knows nothing about
// cursors; record numbers are 1-based as in the file.
class TableFile {
public:
    TableFile(const std::string& path, bool shared, bool writable,
              TableFileOptions options = {});

    const std::string& Path() const { return path_; }
    bool Shared() const { return shared_; }
    bool Writable() const { return file_.Writable(); }

    const Header& FileHeader() const { return header_; }
    // The records the file holds whole, at most the header's count.
    std::uint32_t RecordCount() const { return header_.recordCount; }
    // The count as the header states it; more than RecordCount() when the
    // file is shorter than its header claims.
    std::uint32_t ClaimedRecordCount() const { return claimedCount_; }
    std::uint16_t RecordLength() const { return header_.recordLength; }
    std::uint16_t HeaderLength() const { return header_.headerLength; }
    const std::vector<FieldDef>& Fields() const { return fields_; }

    // 0-based index of a column, found without regard to case; -1 if none.
    int FieldIndex(std::string_view name) const;
    // The column or "There is no field name %s" with path, "->" and name.
    const FieldDef& Field(std::string_view name) const;

    // Re-reads the record count, which another program may have changed, and
    // judges it against the file's size.
    void RefreshHeader();

    // Reads record n into `record` (RecordLength bytes). Returns false when n
    // is exactly one beyond the count (the end of the table); throws "Record
    // number %d is not in table %s" for numbers below 1 or further beyond,
    // and "Error on Read of file %s" when the file has shrunk under the table
    // since its count was judged.
    bool ReadRecord(std::uint32_t n, char* record);
    // Reads up to `count` whole records from record `first` on; returns how
    // many were read. For sequential scans.
    std::uint32_t ReadRecords(std::uint32_t first, std::uint32_t count, char* buffer);

    // Writes record n back in place and stamps the header.
    void RewriteRecord(std::uint32_t n, const char* record, bool flush);
    // Appends a record as a live one under the append lock; returns its
    // number.
    std::uint32_t AppendRecord(const char* record);

    void LockRecord(std::uint32_t n);
    void UnlockRecord(std::uint32_t n);

    // Holds the record locks of records 1 to `count` at once, in both places
    // a record's lock can lie (with and without an index attached), so that
    // no other opener can start changing any of them; false, holding
    // nothing, when another opener is changing one. Appends stay possible.
    // Meant for writing many records with RewriteRecord, which takes no
    // lock; LockRecord on this opener must not be used meanwhile.
    bool TryLockRecords(std::uint32_t count);
    void UnlockRecords(std::uint32_t count);

    void Flush();

    // Replaces the file by a copy without its deleted records. The table must
    // be open without sharing and writable.
    void Pack();

    void SetIndexAttached(bool attached) { indexAttached_ = attached; }
    bool IndexAttached() const { return indexAttached_; }

    // The file's identity, size, times and header as they are now.
    TableFileState State() const;

    // The whole header region as read at opening (header, descriptors,
    // terminator and whatever another program put before the records).
    const std::string& HeaderBytes() const { return headerBytes_; }

private:
    void ReadHeader();
    void CheckWritable() const;
    std::int64_t RecordOffset(std::uint32_t n) const {
        return std::int64_t(header_.headerLength) +
               std::int64_t(header_.recordLength) * (std::int64_t(n) - 1);
    }
    void LockRegion(std::int64_t offset, bool isAppend);
    void UnlockRegion(std::int64_t offset);
    void StampHeader(bool fullHeader);

    std::string path_;
    bool shared_;
    OsFile file_;
    Header header_;  // recordCount: the backed count
    std::uint32_t claimedCount_ = 0;
    std::string headerBytes_;
    std::vector<FieldDef> fields_;
    std::unordered_map<std::string, int> fieldIndex_;  // upper-case name -> index
    TableFileOptions options_;
    bool indexAttached_ = false;
    std::int64_t lockOffset_ = -1;
    int lockCount_ = 0;
};

// Joins a folder and a table name the way the data set does: a separator in
// between, ".DBF" added when the name has no extension.
std::string TablePath(const std::string& folder, const std::string& tableName);

}  // namespace rvm::dbf
