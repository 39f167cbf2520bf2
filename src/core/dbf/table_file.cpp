#include "core/dbf/table_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/dbf/errors.h"
#include "core/dbf/system.h"
#include "core/dbf/temp_file.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
namespace {

// Files shorter than a header, or with lengths no table can have, never get
// as far as a read of a record.
bool PlausibleLengths(const Header& h) {
    return h.headerLength >= kHeaderSize + kDescriptorSize + 1 && h.recordLength >= 2;
}

// The records the file holds whole. A header may count more (damage, or a
// writer that stamped the count before its record reached the file); every
// read, append and allocation goes by what the file backs, so a count of
// 0xFFFFFFFF neither sizes a buffer nor sends an append back over the
// column descriptors.
std::uint32_t BackedCount(const Header& h, std::int64_t fileSize) {
    if (fileSize <= std::int64_t(h.headerLength)) return 0;
    const std::int64_t whole = (fileSize - std::int64_t(h.headerLength)) / h.recordLength;
    return whole < std::int64_t(h.recordCount) ? std::uint32_t(whole) : h.recordCount;
}

}  // namespace

std::string TablePath(const std::string& folder, const std::string& tableName) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += char(std::filesystem::path::preferred_separator);
    path += tableName;
    if (PathOf(tableName).extension().empty()) path += ".DBF";
    return path;
}

TableFile::TableFile(const std::string& path, bool shared, bool writable,
                     TableFileOptions options)
    : path_(path), shared_(shared), options_(options) {
    file_ = OsFile::Open(ResolveFileName(path), writable,
                         shared ? OsFile::Share::Shared : OsFile::Share::Exclusive);
    ReadHeader();
}

void TableFile::ReadHeader() {
    char head[kHeaderSize];
    if (file_.ReadAt(0, head, kHeaderSize) != kHeaderSize)
        throw ReadFailed(path_);
    Header h = DecodeHeader(head);
    if (!IsAcceptedVersion(h.version) || !PlausibleLengths(h))
        throw HeaderInvalid(path_);
    if (h.encrypted != 0) throw Error(Format("No Password for encrypted file %s", path_));
    std::size_t skip = h.version == 0x30 ? 296 : 33;
    std::size_t count = h.headerLength > skip ? (h.headerLength - skip) / kDescriptorSize : 0;
    std::string bytes(h.headerLength, '\0');
    if (file_.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw ReadFailed(path_);
    std::vector<FieldDef> fields;
    if (!DecodeDescriptors(std::string_view(bytes).substr(kHeaderSize), count, h.recordLength,
                           fields))
        throw HeaderInvalid(path_);
    claimedCount_ = h.recordCount;
    h.recordCount = BackedCount(h, file_.Size());
    header_ = h;
    headerBytes_ = std::move(bytes);
    fields_ = std::move(fields);
    fieldIndex_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fieldIndex_.emplace(UpperCp1251(fields_[i].name), int(i));
}

int TableFile::FieldIndex(std::string_view name) const {
    auto it = fieldIndex_.find(UpperCp1251(name));
    return it == fieldIndex_.end() ? -1 : it->second;
}

const FieldDef& TableFile::Field(std::string_view name) const {
    int i = FieldIndex(name);
    if (i < 0)
        throw NoSuchField(path_, std::string(name));
    return fields_[std::size_t(i)];
}

void TableFile::RefreshHeader() {
    char head[kHeaderSize];
    if (file_.ReadAt(0, head, kHeaderSize) != kHeaderSize)
        throw ReadFailed(path_);
    Header h = DecodeHeader(head);
    if (h.headerLength != header_.headerLength || h.recordLength != header_.recordLength)
        throw HeaderInvalid(path_);
    claimedCount_ = h.recordCount;
    h.recordCount = BackedCount(h, file_.Size());
    header_ = h;
}

bool TableFile::ReadRecord(std::uint32_t n, char* record) {
    if (n < 1) throw RecordNotInTable(n, path_);
    if (n > header_.recordCount) {
        RefreshHeader();
        if (n == std::uint64_t(header_.recordCount) + 1) return false;
        if (n > header_.recordCount)
            throw RecordNotInTable(n, path_);
    }
    if (file_.ReadAt(RecordOffset(n), record, header_.recordLength) != header_.recordLength)
        throw ReadFailed(path_);
    return true;
}

std::uint32_t TableFile::ReadRecords(std::uint32_t first, std::uint32_t count, char* buffer) {
    if (first < 1 || first > header_.recordCount) return 0;
    count = std::min<std::uint32_t>(count, header_.recordCount - first + 1);
    std::size_t want = std::size_t(count) * header_.recordLength;
    std::size_t got = file_.ReadAt(RecordOffset(first), buffer, want);
    std::uint32_t whole = std::uint32_t(got / header_.recordLength);
    if (whole == 0 && count > 0) throw ReadFailed(path_);
    return whole;
}

void TableFile::CheckWritable() const {
    if (!file_.Writable()) throw Error("Cannot modify a read-only dataset");
}

void TableFile::StampHeader(bool fullHeader) {
    Stamp now = Now();
    char head[kHeaderSize];
    if (file_.ReadAt(0, head, kHeaderSize) != kHeaderSize)
        throw ReadFailed(path_);
    Header h = DecodeHeader(head);
    h.updateStamp = now.updateStamp;
    h.userId = 0;
    bool dateChanged = h.year != now.year || h.month != now.month || h.day != now.day;
    h.year = now.year;
    h.month = now.month;
    h.day = now.day;
    if (fullHeader) {
        h.recordCount = header_.recordCount;
        h.encrypted = 0;
        h.flags = header_.flags;
    }
    EncodeHeader(h, head);
    if (fullHeader) {
        file_.WriteAt(0, head, kHeaderSize);
    } else {
        if (dateChanged) file_.WriteAt(0, head, 4);
        file_.WriteAt(16, head + 16, 8);
    }
    header_.year = h.year;
    header_.month = h.month;
    header_.day = h.day;
    header_.updateStamp = h.updateStamp;
}

TableFileState TableFile::State() const {
    // Taken around writes: a state that cannot be had is only "unknown",
    // which makes whoever relies on it read the table again; the write
    // itself stands.
    TableFileState state;
    try {
        state.known = file_.Describe(state.file) &&
                      file_.ReadAt(0, state.header.data(), kHeaderSize) == kHeaderSize;
    } catch (const Error&) {
        state.known = false;
    }
    return state;
}

void TableFile::RewriteRecord(std::uint32_t n, const char* record, bool flush) {
    CheckWritable();
    const bool watched = TableWritesWatched();
    const TableFileState before = watched ? State() : TableFileState{};
    // One write of one record in place: a kill leaves the record as it was
    // or as stored (a record is far smaller than a disk sector run the
    // system writes at once); the header's date stamp is only a stamp.
    file_.WriteAt(RecordOffset(n), record, header_.recordLength);
    StampHeader(false);
    if (watched)
        ReportTableWrite({before, State(), n, std::string_view(record, header_.recordLength)});
    if (flush) file_.Sync();
}

std::uint32_t TableFile::AppendRecord(const char* record) {
    CheckWritable();
    LockRegion(DefaultLockProtocol::kAppendByte, true);
    try {
        RefreshHeader();
        // The record is written before the count that covers it: a kill in
        // between leaves a record beyond the count, which readers do not
        // see and the next append writes over, so the table is as before.
        // Only a sparse file of some 8 GB or more backs this many records.
        if (header_.recordCount == UINT32_MAX)
            throw WriteFailed(EFBIG, path_,
                               RecordOffset(header_.recordCount));
        std::uint32_t n = header_.recordCount + 1;
        std::string bytes(record, header_.recordLength);
        bytes[0] = kLiveFlag;
        bytes += kEndOfFile;
        const bool watched = TableWritesWatched();
        const TableFileState before = watched ? State() : TableFileState{};
        file_.WriteAt(RecordOffset(n), bytes.data(), bytes.size());
        header_.recordCount = n;
        StampHeader(true);
        if (watched)
            ReportTableWrite(
                {before, State(), n, std::string_view(bytes.data(), header_.recordLength)});
        // Other openers see the new record as soon as it is written; the
        // flush to disk is for durability only and need not hold the lock.
        // Holding it through the flush would let one busy appender keep a
        // polling one out past its time-out.
        UnlockRegion(DefaultLockProtocol::kAppendByte);
        file_.Sync();
        return n;
    } catch (...) {
        UnlockRegion(DefaultLockProtocol::kAppendByte);
        throw;
    }
}

void TableFile::LockRegion(std::int64_t offset, bool isAppend) {
    if (lockCount_ > 0) {
        if (offset != lockOffset_) throw Error(Format("Another lock active on file %s", path_));
        ++lockCount_;
        return;
    }
    // Without sharing nobody else can reach the file: the locks are only
    // counted.
    if (shared_) {
        // An append tries once per pause for the whole wait: 100 times in
        // the 5 s of the default.
        const std::int64_t attempts =
            isAppend ? std::max<std::int64_t>(1, options_.appendLockWait.count() /
                                                     DefaultLockProtocol::kAppendPauseMs)
                     : 1;
        bool granted = false;
        for (std::int64_t i = 0; i < attempts && !granted; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(DefaultLockProtocol::kAppendPauseMs));
            granted = file_.TryLock(offset);
        }
        if (!granted) {
            if (isAppend) throw Error(Format("Can not Lock file %s", path_));
            throw Error("Record is locked by another user");
        }
    }
    lockOffset_ = offset;
    lockCount_ = 1;
}

void TableFile::UnlockRegion(std::int64_t offset) {
    if (lockCount_ == 0 || offset != lockOffset_) return;
    if (--lockCount_ == 0) {
        if (shared_) file_.Unlock(offset);
        lockOffset_ = -1;
    }
}

void TableFile::LockRecord(std::uint32_t n) {
    LockRegion(DefaultLockProtocol::RecordByte(n, header_.headerLength, header_.recordLength,
                                               indexAttached_),
               false);
}

void TableFile::UnlockRecord(std::uint32_t n) {
    UnlockRegion(DefaultLockProtocol::RecordByte(n, header_.headerLength, header_.recordLength,
                                                 indexAttached_));
}

bool TableFile::TryLockRecords(std::uint32_t count) {
    if (!shared_ || count == 0) return true;
    using P = DefaultLockProtocol;
    // Both ranges hold the lock bytes of exactly records 1..count: without
    // an index they lie a record length apart with nobody's bytes between,
    // with one they count down from below the append byte.
    const std::int64_t plain = P::RecordByte(1, header_.headerLength, header_.recordLength, false);
    const std::int64_t plainLength =
        P::RecordByte(count, header_.headerLength, header_.recordLength, false) - plain + 1;
    const std::int64_t indexed = P::RecordByte(count, 0, 0, true);
    if (!file_.TryLockRange(plain, plainLength)) return false;
    if (!file_.TryLockRange(indexed, std::int64_t(count))) {
        file_.UnlockRange(plain, plainLength);
        return false;
    }
    return true;
}

void TableFile::UnlockRecords(std::uint32_t count) {
    if (!shared_ || count == 0) return;
    using P = DefaultLockProtocol;
    const std::int64_t plain = P::RecordByte(1, header_.headerLength, header_.recordLength, false);
    file_.UnlockRange(plain, P::RecordByte(count, header_.headerLength, header_.recordLength,
                                           false) - plain + 1);
    file_.UnlockRange(P::RecordByte(count, 0, 0, true), std::int64_t(count));
}

void TableFile::Flush() { file_.Sync(); }

void TableFile::Pack() {
    if (shared_) throw Error(Format("%s requires full access to file %s", "Pack", path_));
    CheckWritable();
    const std::string tablePath = file_.Path();

    // The packed copy is written beside the table and then renamed over it,
    // so the table's name points at a whole file at every moment.
    // A killed pack leaves only a temporary file, which the next start
    // recognises by its name and removes.
    const std::string tempPath = NewTempPathBeside(tablePath);
    OsFile temp = OsFile::Create(tempPath, false);
    try {
        CopyAccessRights(tablePath, tempPath);

        RefreshHeader();
        std::string head = headerBytes_;
        Header h = header_;
        h.recordCount = 0;
        EncodeHeader(h, head.data());
        temp.WriteAt(0, head.data(), head.size());

        const std::uint32_t len = header_.recordLength;
        const std::uint32_t perBlock = std::max<std::uint32_t>(1, (1u << 18) / len);
        std::string in(std::size_t(perBlock) * len, '\0');
        std::string out;
        out.reserve(in.size());
        std::uint32_t kept = 0;
        std::int64_t writeAt = header_.headerLength;
        for (std::uint32_t n = 1; n <= header_.recordCount;) {
            std::uint32_t got = ReadRecords(n, perBlock, in.data());
            out.clear();
            for (std::uint32_t i = 0; i < got; ++i) {
                const char* rec = in.data() + std::size_t(i) * len;
                if (rec[0] != kLiveFlag) continue;
                out.append(rec, len);
                ++kept;
            }
            temp.WriteAt(writeAt, out.data(), out.size());
            writeAt += std::int64_t(out.size());
            n += got;
        }
        char eof = kEndOfFile;
        temp.WriteAt(writeAt, &eof, 1);

        Stamp now = Now();
        h.recordCount = kept;
        h.year = now.year;
        h.month = now.month;
        h.day = now.day;
        h.updateStamp = now.updateStamp;
        h.userId = 0;
        EncodeHeader(h, head.data());
        temp.WriteAt(0, head.data(), kHeaderSize);
        temp.Sync();

        if (!RenameReplacing(tempPath, tablePath)) {
            // Windows renames over a file only while nobody holds it open,
            // this program included: the table is let go for the rename, and
            // taken again as it was when the rename is refused all the same.
            file_.Close();
            if (!RenameReplacing(tempPath, tablePath)) {
                file_ = OsFile::Open(tablePath, true, OsFile::Share::Exclusive);
                throw AccessDenied(path_);
            }
        }
    } catch (...) {
        temp.Close();
        RemoveFile(tempPath);
        throw;
    }
    SyncFolderOf(tablePath);

    // The copy is already held without sharing; it becomes the table.
    file_ = std::move(temp);
    file_.SetPath(tablePath);
    ReadHeader();
    std::int64_t size = file_.Size();
    header_.recordCount =
        size > header_.headerLength
            ? std::uint32_t((size - header_.headerLength) / header_.recordLength)
            : 0;
}

}  // namespace rvm::dbf
