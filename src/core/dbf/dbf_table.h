#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/dbf/index_file.h"
#include "core/dbf/table_file.h"

namespace rvm::dbf {

// A light cursor over one table file for short tasks in code: counting,
// scanning, searching, changing one record, packing. Opening goes to the
// first visible record; destroying the object closes the file.
//
// Positioning follows the table convention: moving past the last visible
// record sets Eof and stands on the phantom record count + 1, whose columns
// read as blanks; moving before the first sets Bof and stays on the first.
// How a table is opened: shared with other openers, for reading or for
// reading and writing, or held alone (packing needs that), for reading and
// writing or for reading only.
enum class TableAccess { Read, ReadWrite, Exclusive, ExclusiveRead };

class DbfTable {
public:
    enum class Mode { Browse, Edit, Append };

    DbfTable(const std::string& path, TableAccess access, TableFileOptions options = {});
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    const std::string& Path() const { return file_->Path(); }
    TableFile& File() { return *file_; }
    const std::vector<FieldDef>& Fields() const { return file_->Fields(); }

    void GotoTop();
    void GotoBottom();
    void Next();
    void Prior();
    void Go(std::uint32_t recordNumber);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    std::uint32_t RecNo() const { return recNo_; }
    bool Deleted() const { return record_[0] != kLiveFlag; }

    // The header's count, deleted records included.
    std::uint32_t RecordCount() const { return file_->RecordCount(); }
    // 1-based column position without regard to case; 0 when there is none.
    int FieldNumber(std::string_view name) const { return file_->FieldIndex(name) + 1; }

    std::string GetFieldString(std::string_view name) const;
    std::string GetFieldRaw(std::string_view name) const;
    // By 1-based column number, for scans that resolve their columns once.
    std::string GetFieldString(int fieldNumber) const;
    std::string_view GetFieldRawView(int fieldNumber) const;
    void PutFieldString(std::string_view name, std::string_view text);
    void PutFieldRaw(std::string_view name, std::string_view text);

    // Locks the current record for changes; on an empty table starts an
    // append instead.
    void Edit();
    // Starts a new blank record, stored by Post.
    void Append();
    void Post();
    void Cancel();
    Mode CurrentMode() const { return mode_; }
    // Marks the current record deleted.
    void Delete();

    // Searches forward for a record whose column contains `value`, without
    // regard to case. Column 0 means any column; `startRecord` 0 starts at the
    // first record, otherwise after it, and receives the record found;
    // `lastRecord` 0 means no limit. Deleted records are skipped. An empty
    // value is contained nowhere.
    bool SearchField(std::string_view value, int fieldNumber, std::uint32_t lastRecord,
                     std::uint32_t& startRecord);

    void ShowDeleted(bool on);
    // Reads blocks of records for sequential scans.
    void SetReadAhead(bool on);

    // Removes the deleted records; needs a table opened without sharing.
    void PackTable();

    // Builds an index file over the live records for which `forCondition`
    // holds, keyed by `keyExpression`. A name without folder lies beside the
    // table, one without extension gets ".ndx"; an ".ntx" or ".ndx" file's tag
    // is its base name. Nothing stays attached afterwards.
    void CreateIndex(const std::string& indexFile, const std::string& tag,
                     const std::string& forCondition, const std::string& keyExpression);
    // Attaches index files (names separated by ',' or ';', quotes protect
    // them) and makes the named tag current.
    void OpenIndex(const std::string& indexFiles, const std::string& tag);
    // The lowest record number whose key equals `searchText` (trailing
    // blanks aside, byte by byte, no prefix match); 0 when there is none; -1
    // when no attached index has that tag. The current record stays.
    int FindKey(const std::string& tag, std::string_view searchText) const;
    void CloseIndexes();

private:
    bool Visible(const char* record) const;
    // Reads record n into the buffer, through the read-ahead block when on;
    // false at the end of the table.
    bool Load(std::uint32_t n);
    void SetEof();
    void CheckWriteMode() const;
    const FieldDef& FieldAt(int fieldNumber) const;
    std::string IndexPath(const std::string& name) const;
    std::vector<IndexEntry> IndexEntries(const std::string& forCondition,
                                         const std::string& keyExpression,
                                         std::size_t& keyLength) const;
    // Writes every attached index anew after the table changed under it.
    void RebuildIndexes();

    std::unique_ptr<TableFile> file_;
    std::string buffer_;  // record length + 1 bytes, the last one 0x1A
    // The current record: the buffer, or its place in the read-ahead block
    // while browsing.
    const char* record_ = nullptr;
    std::string oldBuffer_;
    std::uint32_t recNo_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    Mode mode_ = Mode::Browse;
    bool showDeleted_ = false;
    bool readAhead_ = false;
    std::string block_;
    std::uint32_t blockFirst_ = 0;
    std::uint32_t blockCount_ = 0;
    std::vector<IndexFile> indexes_;
};

}  // namespace rvm::dbf
