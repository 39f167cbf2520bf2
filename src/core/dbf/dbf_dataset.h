#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf/expression.h"
#include "core/dbf/table_file.h"

namespace rvm::dbf {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a data-change listener is told.
//
// RecordMoved: another record is current, or the current one was read again.
// FieldChanged: a column of the current record's buffer; `field` indexes
// DbfDataSet::Fields().
// StateChanged: the data set opened, closed, or went into or out of editing.
// RecordPosted: record `recNo` was written, a new one when `appended`;
// `visible` says whether the data set still shows it (a changed record may
// leave the filter).
// RecordDeleted: record `recNo` was marked deleted; `visible` when deleted
// records are shown.
// DataSetChanged: which records are shown may have changed wholesale (open,
// filter, refresh, or held notifications released); everything must be
// read again.
//
// A view keeps itself current from these alone: the record-level kinds name
// the one row that changed, so it need not re-read the others.
struct DataChange {
    enum class Kind { RecordMoved, FieldChanged, StateChanged, DataSetChanged, RecordPosted,
                      RecordDeleted };
    Kind kind;
    int field = -1;
    std::uint32_t recNo = 0;
    bool appended = false;
    bool visible = true;
};

struct LocateOptions {
    bool caseInsensitive = false;
    // The last column only has to begin with its value.
    bool partialKey = false;
};

// Filter options: case-insensitive and no partial compare.
struct FilterOptions {
    bool caseInsensitive = false;
    bool noPartialCompare = false;
    bool operator==(const FilterOptions&) const = default;
};

// One column as the windows see it: a table column or a calculated one.
struct DataSetField {
    std::string name;
    char type = 'C';
    std::uint32_t width = 0;
    bool calculated = false;
    int tableIndex = -1;  // index among the table's columns; -1 when calculated
};

// One table presented to the windows: a cursor with the states inactive,
// browse, edit and insert, the usual navigation and editing, by-name column
// access, hooks around every change and a data-change notification for the
// controls bound to it.
//
// Positioning follows the data-set convention: First sets Bof, Last sets
// Eof, and moving past either end sets the flag and stays on the record.
class DbfDataSet {
public:
    using Hook = std::function<void(DbfDataSet&)>;
    using Listener = std::function<void(const DataChange&)>;
    using Bookmark = std::uint32_t;

    DbfDataSet();
    ~DbfDataSet();
    DbfDataSet(const DbfDataSet&) = delete;
    DbfDataSet& operator=(const DbfDataSet&) = delete;

    // ---- properties; the first three only while the data set is closed
    void SetDatabaseName(const std::string& folder);
    void SetTableName(const std::string& name);
    void SetReadOnly(bool on);
    const std::string& DatabaseName() const { return databaseName_; }
    const std::string& TableName() const { return tableName_; }
    bool ReadOnly() const { return readOnly_; }
    // The file the data set opens: folder + separator + table name, ".DBF"
    // added when the name has no extension.
    std::string Path() const;

    void SetTranslateASCII(bool on) { translateAscii_ = on; }
    void SetUseDeleted(bool on) { useDeleted_ = on; }
    void SetExactCount(bool on) { exactCount_ = on; }
    bool TranslateASCII() const { return translateAscii_; }
    bool UseDeleted() const { return useDeleted_; }
    bool ExactCount() const { return exactCount_; }

    // Record filter. Stored while closed; applied when the data set opens or,
    // when open, at once.
    void SetFilter(const std::string& expression);
    void SetFiltered(bool on);
    void SetFilterOptions(FilterOptions options);
    const std::string& Filter() const { return filter_; }
    bool Filtered() const { return filtered_; }
    FilterOptions GetFilterOptions() const { return filterOptions_; }

    // A column that is not in the table, its value set by OnCalcFields each
    // time a record becomes current. Only while closed.
    void AddCalculatedField(const std::string& name, std::uint32_t width);

    // ---- hooks; an exception thrown by a Before hook stops the operation
    Hook BeforeInsert, AfterInsert, OnNewRecord;
    Hook BeforeEdit, AfterEdit;
    Hook BeforePost, AfterPost;
    Hook BeforeCancel, AfterCancel;
    Hook BeforeDelete, AfterDelete;
    Hook OnCalcFields;
    Hook AfterOpen, BeforeClose;

    int AddListener(Listener listener);
    void RemoveListener(int id);
    // Holds the notifications until the matching EnableControls, which then
    // sends one DataSetChanged if anything happened meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // ---- opening and moving
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }
    // Editing or inserting: the current record's buffer may be changed.
    bool Editing() const {
        return state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return recNo_ == 0 && state_ != DataSetState::Insert; }

    // Physical record number, 1-based; 0 when there is no current record.
    // While inserting: the number the new record will get.
    std::uint32_t RecNo() const;
    void SetRecNo(std::uint32_t n);
    // With ExactCount the visible records, otherwise the header's count.
    std::uint32_t RecordCount() const;

    Bookmark GetBookmark() const { return recNo_; }
    void GotoBookmark(Bookmark bookmark);
    // Re-reads the current record and the table's record count from the
    // file; the records shown may have changed (DataSetChanged).
    void Refresh();

    // ---- reading without the cursor, for views that show many records
    // The numbers of the records the data set shows, in table order, as a
    // walk from First to Eof would meet them. The cursor does not move.
    std::vector<std::uint32_t> VisibleRecords() const;
    // Record n's texts of the given columns (indexes into Fields()), each as
    // FieldText would give it were n current. Calculated columns run
    // OnCalcFields for record n alone, with n presented as the current
    // record in browse state; the current record, its buffer and state are
    // then put back and no listener hears of it. The hook must only read.
    std::vector<std::string> RecordTexts(std::uint32_t n, const std::vector<int>& fields);

    // ---- changing
    void Insert();
    void Append() { Insert(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }

    // ---- columns
    const std::vector<DataSetField>& Fields() const { return fields_; }
    int FieldCount() const { return int(fields_.size()); }
    // -1 when there is no such column (table or calculated).
    int FieldIndex(std::string_view name) const;
    // Field-object view: trimmed text, translated from OEM when
    // TranslateASCII is on.
    std::string FieldText(int index) const;
    std::string FieldText(std::string_view name) const;
    // Needs edit or insert; translated to OEM when TranslateASCII is on.
    void SetFieldText(int index, std::string_view text);
    void SetFieldText(std::string_view name, std::string_view text);
    // For OnCalcFields.
    void SetCalculatedValue(std::string_view name, std::string_view text);

    // By-name access without translation.
    std::string GetFieldRaw(std::string_view name) const;
    void PutFieldRaw(std::string_view name, std::string_view text);
    std::string GetFieldString(std::string_view name) const;
    void PutFieldString(std::string_view name, std::string_view text);

    // Searches for a record whose columns (names separated by ';') hold the
    // values. `start` -1: after the current record; 0: from the first.
    bool LocateNext(std::string_view names, const std::vector<std::string>& values, int start,
                    LocateOptions options);
    bool Locate(std::string_view names, const std::vector<std::string>& values,
                LocateOptions options) {
        return LocateNext(names, values, 0, options);
    }

    // Appends a copy of the source's current record to this table as a live
    // record and stands on it. Both must be browsing tables of one layout;
    // the source may be this data set.
    void CopyRecordFrom(DbfDataSet& source);

private:
    void CheckActive() const;
    void CheckClosed() const;
    void CheckWritable() const;
    void CheckBrowseMode();
    const FieldDef& TableField(std::string_view name) const;
    bool Visible(std::uint32_t n, const char* record) const;
    // Finds the next visible record from n in direction step (+1/-1) into
    // `record`; 0 when there is none.
    std::uint32_t Seek(std::uint32_t n, int step, char* record) const;
    void StandOn(std::uint32_t n);
    void StandOnNothing();
    void SetState(DataSetState state);
    void Notify(DataChange change);
    // Runs an operation whose notifications one DataSetChanged replaces.
    void AsOneChange(const std::function<void()>& operation);
    void CalcFields();
    std::string TextOf(const char* record, const DataSetField& field,
                       const std::map<std::string, std::string>& calcValues) const;
    void CheckFieldIndex(int index) const;
    void CallHook(const Hook& hook);

    // The record filter is evaluated once for every record into a set of
    // record numbers and then kept current on every write of this data set.
    bool PassesFilter(std::uint32_t n, const char* record) const;
    void ApplyFilter();
    void RecordWritten(std::uint32_t n, const char* record);
    // Changes a filter property, undoing the change when the filter fails to
    // apply.
    void ChangeFilter(const std::function<void()>& change);
    // After the current record n left the view: to the next visible record,
    // else the previous one, else nowhere.
    void MoveOffRecord(std::uint32_t n);

    std::string databaseName_;
    std::string tableName_;
    bool readOnly_ = false;
    bool translateAscii_ = false;
    bool useDeleted_ = false;
    bool exactCount_ = false;
    std::string filter_;
    bool filtered_ = false;
    FilterOptions filterOptions_;
    Expression filterExpression_;
    bool filterActive_ = false;
    mutable std::vector<char> filterSet_;  // by record number: 1 passes, 0 not, 2 not known

    std::unique_ptr<TableFile> file_;
    std::vector<DataSetField> fields_;
    std::vector<DataSetField> calculated_;
    std::map<std::string, std::string> calcValues_;  // upper-case name -> text
    DataSetState state_ = DataSetState::Inactive;
    std::string buffer_;     // record length + 1, last byte 0x1A
    std::string oldBuffer_;  // the record as last read from the file
    std::uint32_t recNo_ = 0;
    std::uint32_t insertReturnTo_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;

    std::map<int, Listener> listeners_;
    int nextListenerId_ = 1;
    int disableCount_ = 0;
    bool pendingChange_ = false;
};

}  // namespace rvm::dbf
