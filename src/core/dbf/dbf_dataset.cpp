/*
 * A data set over one table file shared with other programs. The current record sits in buffer_
 * (the record bytes plus a trailing end-of-file byte), with oldBuffer_ holding it as last read.
 * Moves skip records that are deleted or fail the filter. Changes go from Browse to Edit or Insert
 * and back through Post or Cancel; Edit and Delete lock the record and unlock it on the way out,
 * and hooks run around each step. Listeners hear each change through Notify, which DisableControls
 * and AsOneChange hold back into one DataSetChanged. Filter results are cached per record number
 * in filterSet_ (0 hidden, 1 shown, 2 not yet judged), and RecordWritten keeps that cache current
 * after every write.
 */
#include "core/dbf/dbf_dataset.h"

#include <algorithm>
#include <filesystem>

#include "core/dbf/field_codec.h"
#include "core/dbf/os_file.h"
#include "core/dbf/errors.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
namespace {

// How much of the table one read brings in when the data set walks all of it.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

// Splits on ';' and trims spaces, dropping empty parts: " NAME ; EGN;;" gives {"NAME", "EGN"}. The
// loop runs while start <= size so the part after the last ';' is looked at too.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

}  // namespace

DbfDataSet::DbfDataSet() = default;

DbfDataSet::~DbfDataSet() {
    // Only Edit holds a record lock; a data set destroyed while editing releases it here without
    // writing.
    if (state_ == DataSetState::Edit && file_) file_->UnlockRecord(recNo_);
}

// ---- properties ------------------------------------------------------------

void DbfDataSet::CheckClosed() const {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
}

void DbfDataSet::CheckActive() const {
    if (!Active()) throw Error("Cannot perform this operation on a closed dataset");
}

void DbfDataSet::SetDatabaseName(const std::string& folder) {
    CheckClosed();
    databaseName_ = folder;
}

void DbfDataSet::SetTableName(const std::string& name) {
    CheckClosed();
    tableName_ = name;
}

void DbfDataSet::SetReadOnly(bool on) {
    CheckClosed();
    readOnly_ = on;
}

std::string DbfDataSet::Path() const { return TablePath(databaseName_, tableName_); }

// The three filter settings are saved first. If the new filter fails to compile or apply, the old
// ones are restored and applied again before rethrowing, so the open data set keeps working with
// its previous filter. On a closed data set only the setting changes.
void DbfDataSet::ChangeFilter(const std::function<void()>& change) {
    const std::string filter = filter_;
    const bool filtered = filtered_;
    const FilterOptions options = filterOptions_;
    change();
    if (!Active()) return;
    try {
        ApplyFilter();
    } catch (...) {
        filter_ = filter;
        filtered_ = filtered;
        filterOptions_ = options;
        ApplyFilter();
        throw;
    }
}

void DbfDataSet::SetFilter(const std::string& expression) {
    if (expression == filter_) return;
    ChangeFilter([&] { filter_ = expression; });
}

void DbfDataSet::SetFiltered(bool on) {
    if (on == filtered_) return;
    ChangeFilter([&] { filtered_ = on; });
}

void DbfDataSet::SetFilterOptions(FilterOptions options) {
    if (options == filterOptions_) return;
    ChangeFilter([&] { filterOptions_ = options; });
}

void DbfDataSet::AddCalculatedField(const std::string& name, std::uint32_t width) {
    CheckClosed();
    DataSetField f;
    f.name = name;
    f.width = width;
    f.calculated = true;
    calculated_.push_back(f);
}

// ---- filter ----------------------------------------------------------------

bool DbfDataSet::PassesFilter(std::uint32_t n, const char* record) const {
    // Records past the end of the cache were appended after ApplyFilter; they are marked 2 and
    // judged the first time they are seen, then kept.
    if (!filterActive_) return true;
    if (n >= filterSet_.size()) filterSet_.resize(std::size_t(n) + 1, 2);
    // A record another program appended after the filter was applied.
    if (filterSet_[n] == 2)
        filterSet_[n] = record[0] == kLiveFlag &&
                        filterExpression_.EvaluateBool(
                            std::string_view(record, file_->RecordLength()));
    return filterSet_[n] == 1;
}

void DbfDataSet::ApplyFilter() {
    if (!Active()) return;
    CheckBrowseMode();
    if (filtered_ && !filter_.empty()) {
        // The second option is the reverse of noPartialCompare.
        ExprOptions options{filterOptions_.caseInsensitive, !filterOptions_.noPartialCompare};
        // The expression is compiled again only when its text or its options changed.
        if (filterExpression_.Empty() || filterExpression_.Source() != filter_ ||
            !(filterExpression_.Options() == options))
            filterExpression_ = Expression::CompileFilter(filter_, file_->Fields(), options);
        // One pass over the whole table, read in blocks: on a large table a
        // read per record costs more than the filter itself.
        file_->RefreshHeader();
        const std::uint32_t count = file_->RecordCount();
        const std::size_t length = file_->RecordLength();
        // Indexed by record number, so slot 0 is unused and the size is count + 1.
        std::vector<char> set(std::size_t(count) + 1, 0);
        // Records per read: e.g. a 1000-byte record gives 262144 / 1000 = 262, never more than
        // count, and at least 1 even for an empty table so the block is not empty.
        const std::uint32_t perBlock = std::min<std::uint32_t>(
            std::max<std::uint32_t>(count, 1),
            std::uint32_t(std::max<std::size_t>(1, kReadAheadBytes / length)));
        std::vector<char> block(std::size_t(perBlock) * length);
        for (std::uint32_t n = 1; n <= count;) {
            const std::uint32_t got =
                file_->ReadRecords(n, std::min(perBlock, count - n + 1), block.data());
            // A read that returns nothing ends the pass; the slots not reached stay 0 and those
            // records count as hidden.
            if (got == 0) break;
            for (std::uint32_t i = 0; i < got; ++i) {
                const char* record = block.data() + std::size_t(i) * length;
                set[n + i] = record[0] == kLiveFlag &&
                             filterExpression_.EvaluateBool(std::string_view(record, length));
            }
            n += got;
        }
        filterSet_ = std::move(set);
        filterActive_ = true;
    } else {
        filterActive_ = false;
        filterSet_.clear();
    }
    // Wrapped so listeners get one DataSetChanged rather than the RecordMoved that First sends.
    AsOneChange([&] { First(); });
}

void DbfDataSet::RecordWritten(std::uint32_t n, const char* record) {
    if (!filterActive_) return;
    // Called after each write so a record edited in or out of the filter shows or hides at once.
    if (n >= filterSet_.size()) filterSet_.resize(std::size_t(n) + 1, 2);
    filterSet_[n] = record[0] == kLiveFlag &&
                    filterExpression_.EvaluateBool(std::string_view(record, file_->RecordLength()));
}

// ---- notifications -------------------------------------------------------

int DbfDataSet::AddListener(Listener listener) {
    // Ids come from a counter, so a removed id is not handed out again by this data set.
    int id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void DbfDataSet::RemoveListener(int id) { listeners_.erase(id); }

void DbfDataSet::DisableControls() { ++disableCount_; }

void DbfDataSet::EnableControls() {
    // Surplus EnableControls calls are ignored; only the call that brings the count to zero sends
    // the held change, as a single DataSetChanged.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        Notify({DataChange::Kind::DataSetChanged});
    }
}

void DbfDataSet::Notify(DataChange change) {
    if (disableCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    // A listener may remove itself or others while being told.
    auto copy = listeners_;
    for (auto& [id, listener] : copy)
        if (listeners_.count(id)) listener(change);
}

void DbfDataSet::AsOneChange(const std::function<void()>& operation) {
    // Held notifications of the caller's own DisableControls stay held.
    const bool pending = pendingChange_;
    // While the operation runs its own notifications only set pendingChange_. On success one
    // DataSetChanged follows; on failure one follows only if something was held, and the exception
    // goes on.
    ++disableCount_;
    try {
        operation();
    } catch (...) {
        --disableCount_;
        const bool happened = pendingChange_;
        pendingChange_ = pending;
        if (happened) Notify({DataChange::Kind::DataSetChanged});
        throw;
    }
    --disableCount_;
    pendingChange_ = pending;
    Notify({DataChange::Kind::DataSetChanged});
}

void DbfDataSet::CallHook(const Hook& hook) {
    if (hook) hook(*this);
}

void DbfDataSet::SetState(DataSetState state) {
    // Setting the same state again sends nothing.
    if (state_ == state) return;
    state_ = state;
    Notify({DataChange::Kind::StateChanged});
}

void DbfDataSet::CalcFields() {
    if (calculated_.empty()) return;
    // Old calculated values are dropped; the hook runs only on a record or in Insert, so with no
    // current record calculated fields read empty.
    calcValues_.clear();
    if (recNo_ != 0 || state_ == DataSetState::Insert) CallHook(OnCalcFields);
}

// ---- opening and moving ----------------------------------------------------

void DbfDataSet::Open() {
    // A second Open on an open data set does nothing.
    if (Active()) return;
    if (tableName_.empty()) throw Error("Table name missing");
    const std::string path = Path();
    std::error_code ec;
    // ResolveFileName is used so the existence check finds the file the way the table opening
    // does.
    if (!std::filesystem::exists(PathOf(ResolveFileName(path)), ec))
        throw Error(Format("Cannot find file %s", path));
    file_ = std::make_unique<TableFile>(path, /*shared=*/true, !readOnly_);
    fields_.clear();
    const auto& columns = file_->Fields();
    // Table columns come first with their column position in tableIndex, then the calculated
    // fields, so a table column's data-set index equals its position.
    for (std::size_t i = 0; i < columns.size(); ++i)
        fields_.push_back({columns[i].name, columns[i].type, columns[i].width, false, int(i)});
    for (const auto& c : calculated_) fields_.push_back(c);
    // One byte longer than a record; the trailing end-of-file byte is kept by every blanking fill,
    // which stops at end() - 1.
    buffer_.assign(std::size_t(file_->RecordLength()) + 1, ' ');
    buffer_.back() = kEndOfFile;
    oldBuffer_ = buffer_;
    modified_ = false;
    state_ = DataSetState::Browse;
    Notify({DataChange::Kind::StateChanged});
    try {
        ApplyFilter();  // ends on the first visible record
    } catch (...) {
        // A filter that fails at opening closes the file again and leaves the data set inactive.
        file_.reset();
        state_ = DataSetState::Inactive;
        throw;
    }
    CallHook(AfterOpen);
}

void DbfDataSet::Close() {
    if (!Active()) return;
    // A pending edit is dropped, not posted.
    if (Editing()) Cancel();
    CallHook(BeforeClose);
    file_.reset();
    fields_.clear();
    calcValues_.clear();
    recNo_ = 0;
    bof_ = eof_ = true;
    SetState(DataSetState::Inactive);
}

bool DbfDataSet::Visible(std::uint32_t n, const char* record) const {
    // useDeleted_ lets deleted records through this test; an active filter still hides them.
    return (useDeleted_ || record[0] == kLiveFlag) && PassesFilter(n, record);
}

std::uint32_t DbfDataSet::Seek(std::uint32_t n, int step, char* record) const {
    // Reads from n in the direction of step until a visible record, whose bytes are left in
    // record. Returns 0 when a read fails or record 1 is passed going back: Seek(5, -1) with 5 and
    // 4 hidden and 3 visible returns 3.
    while (n >= 1) {
        if (!file_->ReadRecord(n, record)) return 0;
        if (Visible(n, record)) return n;
        if (step < 0 && n == 1) return 0;
        n = std::uint32_t(std::int64_t(n) + step);
    }
    return 0;
}

void DbfDataSet::StandOn(std::uint32_t n) {
    recNo_ = n;
    // oldBuffer_ is the copy Edit compares against to notice a change made by another program.
    oldBuffer_ = buffer_;
    CalcFields();
    Notify({DataChange::Kind::RecordMoved});
}

void DbfDataSet::StandOnNothing() {
    recNo_ = 0;
    std::fill(buffer_.begin(), buffer_.end() - 1, ' ');
    oldBuffer_ = buffer_;
    bof_ = eof_ = true;
    CalcFields();
    Notify({DataChange::Kind::RecordMoved});
}

void DbfDataSet::CheckBrowseMode() {
    CheckActive();
    // Any move first posts a modified edit and cancels an untouched one.
    if (Editing()) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void DbfDataSet::First() {
    CheckBrowseMode();
    std::uint32_t n = Seek(1, +1, buffer_.data());
    if (n == 0) return StandOnNothing();
    bof_ = true;
    eof_ = false;
    StandOn(n);
}

void DbfDataSet::Last() {
    CheckBrowseMode();
    // The header is read again so records appended by other programs are reached.
    file_->RefreshHeader();
    std::uint32_t count = file_->RecordCount();
    std::uint32_t n = count == 0 ? 0 : Seek(count, -1, buffer_.data());
    if (n == 0) return StandOnNothing();
    bof_ = false;
    eof_ = true;
    StandOn(n);
}

void DbfDataSet::Next() {
    CheckBrowseMode();
    if (recNo_ == 0) return;
    // Read into a copy so that finding nothing leaves the current record and buffer_ as they were,
    // with only eof_ set.
    std::string record(buffer_.size(), ' ');
    std::uint32_t n = Seek(recNo_ + 1, +1, record.data());
    if (n == 0) {
        eof_ = true;
        return;
    }
    buffer_ = record;
    bof_ = eof_ = false;
    StandOn(n);
}

void DbfDataSet::Prior() {
    CheckBrowseMode();
    if (recNo_ == 0) return;
    std::string record(buffer_.size(), ' ');
    // On record 1 there is nothing before it to look at.
    std::uint32_t n = recNo_ > 1 ? Seek(recNo_ - 1, -1, record.data()) : 0;
    if (n == 0) {
        bof_ = true;
        return;
    }
    buffer_ = record;
    bof_ = eof_ = false;
    StandOn(n);
}

std::uint32_t DbfDataSet::RecNo() const {
    if (!Active()) return 0;
    if (state_ == DataSetState::Insert) {
        // In Insert the number is the one an append would give now.
        file_->RefreshHeader();
        return file_->RecordCount() + 1;
    }
    return recNo_;
}

void DbfDataSet::SetRecNo(std::uint32_t n) { GotoBookmark(n); }

std::uint32_t DbfDataSet::RecordCount() const {
    CheckActive();
    file_->RefreshHeader();
    // Without exactCount_ the header count is returned, deleted and filtered records included;
    // with it the visible ones are counted by a full scan.
    if (!exactCount_) return file_->RecordCount();
    return std::uint32_t(VisibleRecords().size());
}

void DbfDataSet::GotoBookmark(Bookmark bookmark) {
    CheckBrowseMode();
    // The bookmark is a record number; a deleted or filtered record is still stood on as long as
    // it can be read.
    if (bookmark == 0 || !file_->ReadRecord(bookmark, buffer_.data()))
        throw RecordNotInTable(bookmark, Path());
    bof_ = eof_ = false;
    StandOn(bookmark);
}

void DbfDataSet::Refresh() {
    CheckBrowseMode();
    AsOneChange([&] {
        file_->RefreshHeader();
        // When the current record can no longer be read, the data set goes to the first visible
        // one.
        if (recNo_ == 0 || !file_->ReadRecord(recNo_, buffer_.data())) return First();
        StandOn(recNo_);
    });
}

std::vector<std::uint32_t> DbfDataSet::VisibleRecords() const {
    CheckActive();
    file_->RefreshHeader();
    const std::uint32_t count = file_->RecordCount();
    const std::size_t length = file_->RecordLength();
    // Blocks of up to 256 KB as in ApplyFilter; numbers come out in ascending order.
    const std::uint32_t perBlock = std::uint32_t(std::max<std::size_t>(1, kReadAheadBytes / length));
    std::vector<char> block(std::size_t(perBlock) * length);
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = 1; n <= count;) {
        const std::uint32_t got = file_->ReadRecords(n, perBlock, block.data());
        for (std::uint32_t i = 0; i < got; ++i)
            if (Visible(n + i, block.data() + std::size_t(i) * length)) out.push_back(n + i);
        n += got;
    }
    return out;
}

// Gives the texts of record n's fields without moving the data set; calculated fields need the
// hook, which reads the current record.
std::vector<std::string> DbfDataSet::RecordTexts(std::uint32_t n, const std::vector<int>& fields) {
    CheckActive();
    bool calculated = false;
    for (int f : fields) {
        CheckFieldIndex(f);
        calculated = calculated || fields_[std::size_t(f)].calculated;
    }
    std::string record(buffer_.size(), ' ');
    record.back() = kEndOfFile;
    if (n == 0 || !file_->ReadRecord(n, record.data()))
        throw RecordNotInTable(n, Path());

    std::map<std::string, std::string> calcValues;
    if (calculated && OnCalcFields) {
        // The hook reads "the current record": make n that for the moment,
        // and put everything back however the hook ends.
        struct Presented {
            DbfDataSet& ds;
            std::string buffer;
            std::map<std::string, std::string> calcValues;
            std::uint32_t recNo;
            DataSetState state;
            bool modified, bof, eof, pending;
            ~Presented() {
                ds.buffer_.swap(buffer);
                ds.calcValues_.swap(calcValues);
                ds.recNo_ = recNo;
                ds.state_ = state;
                ds.modified_ = modified;
                ds.bof_ = bof;
                ds.eof_ = eof;
                --ds.disableCount_;
                ds.pendingChange_ = pending;
            }
        } saved{*this, std::move(record), {}, recNo_, state_, modified_, bof_, eof_,
                pendingChange_};
        // saved.buffer held record n; after the swap buffer_ holds it and saved keeps the real
        // current buffer for the destructor to put back.
        buffer_.swap(saved.buffer);
        calcValues_.swap(saved.calcValues);
        recNo_ = n;
        state_ = DataSetState::Browse;
        modified_ = false;
        bof_ = eof_ = false;
        // Notifications from the hook are held here and the old pending flag restored afterwards,
        // so listeners hear nothing of this visit.
        ++disableCount_;
        CallHook(OnCalcFields);
        // Copied before saved's destructor swaps the real values back at the end of the block.
        calcValues = calcValues_;
        record = buffer_;
    }
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (int f : fields) out.push_back(TextOf(record.data(), fields_[std::size_t(f)], calcValues));
    return out;
}

// ---- changing --------------------------------------------------------------

void DbfDataSet::CheckWritable() const {
    // Every change path checks this before touching the file.
    if (readOnly_) throw Error("Cannot modify a read-only dataset");
}

void DbfDataSet::Insert() {
    CheckBrowseMode();
    CheckWritable();
    CallHook(BeforeInsert);
    // Cancel goes back to this record.
    insertReturnTo_ = recNo_;
    // The new record exists only in buffer_ until Post appends it; OnNewRecord can fill it.
    std::fill(buffer_.begin(), buffer_.end() - 1, ' ');
    modified_ = false;
    SetState(DataSetState::Insert);
    CallHook(OnNewRecord);
    CalcFields();
    Notify({DataChange::Kind::RecordMoved});
    CallHook(AfterInsert);
}

void DbfDataSet::Edit() {
    CheckActive();
    if (Editing()) return;
    CheckWritable();
    // With no current record, Edit starts an Insert.
    if (recNo_ == 0) return Insert();
    CallHook(BeforeEdit);
    // Locked before reading, so the record cannot change between the read and the write in Post.
    file_->LockRecord(recNo_);
    try {
        // Edit what is in the file now, not what was read earlier.
        if (!file_->ReadRecord(recNo_, buffer_.data()))
            throw RecordNotInTable(recNo_, Path());
    } catch (...) {
        file_->UnlockRecord(recNo_);
        throw;
    }
    if (buffer_ != oldBuffer_) {
        // Another program changed the record since it was read: the hook
        // judges it again as it now is, and a refusal shows it so.
        try {
            // BeforeEdit thus runs twice when the record changed. If the second call refuses, the
            // lock is released, the fresh content becomes current and the state stays Browse.
            CallHook(BeforeEdit);
        } catch (...) {
            file_->UnlockRecord(recNo_);
            oldBuffer_ = buffer_;
            CalcFields();
            Notify({DataChange::Kind::RecordMoved});
            throw;
        }
    }
    oldBuffer_ = buffer_;
    modified_ = false;
    SetState(DataSetState::Edit);
    CalcFields();
    Notify({DataChange::Kind::RecordMoved});
    CallHook(AfterEdit);
}

void DbfDataSet::Post() {
    CheckActive();
    if (!Editing()) return;
    CallHook(BeforePost);
    if (state_ == DataSetState::Insert) {
        // The record number is known only once appended; buffer_ is marked live so the filter and
        // Visible judge it as a live record.
        std::uint32_t n = file_->AppendRecord(buffer_.data());
        buffer_[0] = kLiveFlag;
        recNo_ = n;
    } else {
        // The rewrite happens while the lock from Edit is still held; only then is it released.
        file_->RewriteRecord(recNo_, buffer_.data(), /*flush=*/false);
        file_->UnlockRecord(recNo_);
    }
    RecordWritten(recNo_, buffer_.data());
    oldBuffer_ = buffer_;
    modified_ = false;
    bof_ = eof_ = false;
    const bool appended = state_ == DataSetState::Insert;
    state_ = DataSetState::Browse;
    // A posted record that the filter now hides is announced as not visible, and the data set then
    // moves off it.
    const bool visible = Visible(recNo_, buffer_.data());
    if (visible) CalcFields();
    Notify({DataChange::Kind::RecordPosted, -1, recNo_, appended, visible});
    Notify({DataChange::Kind::StateChanged});
    if (!visible) MoveOffRecord(recNo_);
    CallHook(AfterPost);
}

void DbfDataSet::Cancel() {
    CheckActive();
    if (!Editing()) return;
    CallHook(BeforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    // Insert held no lock; Edit's lock is released without writing.
    if (!wasInsert) file_->UnlockRecord(recNo_);
    modified_ = false;
    state_ = DataSetState::Browse;
    if (wasInsert) {
        recNo_ = insertReturnTo_;
        // If the record to return to is gone, or there was none, the data set goes to the first
        // visible record.
        if (recNo_ == 0 || !file_->ReadRecord(recNo_, buffer_.data())) {
            Notify({DataChange::Kind::StateChanged});
            First();
            CallHook(AfterCancel);
            return;
        }
    } else {
        // The record goes back to how Edit read it.
        buffer_ = oldBuffer_;
    }
    Notify({DataChange::Kind::StateChanged});
    StandOn(recNo_);
    CallHook(AfterCancel);
}

void DbfDataSet::Delete() {
    CheckActive();
    // Deleting an unsaved insert just drops it.
    if (state_ == DataSetState::Insert) return Cancel();
    CheckWritable();
    if (recNo_ == 0) throw Error("Cannot perform this operation on an empty dataset");
    CallHook(BeforeDelete);
    const std::uint32_t n = recNo_;
    const bool wasEditing = state_ == DataSetState::Edit;
    // Lock (nested when the record is already being edited), then mark what
    // is in the file now; a pending edit is dropped with the record.
    file_->LockRecord(n);
    try {
        if (!file_->ReadRecord(n, buffer_.data()))
            throw RecordNotInTable(n, Path());
        // A record already marked deleted is not written again.
        if (buffer_[0] != kDeletedFlag) {
            buffer_[0] = kDeletedFlag;
            file_->RewriteRecord(n, buffer_.data(), /*flush=*/false);
        }
    } catch (...) {
        file_->UnlockRecord(n);
        throw;
    }
    file_->UnlockRecord(n);
    // When editing, Edit's own lock is released as well, after the nested one taken here.
    if (wasEditing) file_->UnlockRecord(n);
    RecordWritten(n, buffer_.data());
    modified_ = false;
    state_ = DataSetState::Browse;
    Notify({DataChange::Kind::RecordDeleted, -1, n, false, Visible(n, buffer_.data())});
    if (wasEditing) Notify({DataChange::Kind::StateChanged});
    MoveOffRecord(n);
    CallHook(AfterDelete);
}

// Moves to the next visible record after n, else the previous one before n, else to no record:
// deleting 7 of visible 3, 7 lands on 3.
void DbfDataSet::MoveOffRecord(std::uint32_t n) {
    std::string record(buffer_.size(), ' ');
    std::uint32_t next = Seek(n + 1, +1, record.data());
    if (next == 0 && n > 1) next = Seek(n - 1, -1, record.data());
    if (next == 0) return StandOnNothing();
    buffer_ = record;
    bof_ = eof_ = false;
    StandOn(next);
}

// ---- columns ---------------------------------------------------------------

int DbfDataSet::FieldIndex(std::string_view name) const {
    // Names match case-insensitively in cp1251; the first match wins, -1 when none.
    const std::string upper = UpperCp1251(name);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (UpperCp1251(fields_[i].name) == upper) return int(i);
    return -1;
}

const FieldDef& DbfDataSet::TableField(std::string_view name) const {
    CheckActive();
    return file_->Field(name);
}

void DbfDataSet::CheckFieldIndex(int index) const {
    CheckActive();
    if (index < 0 || index >= FieldCount())
        throw NoSuchField(Path(), std::to_string(index));
}

std::string DbfDataSet::TextOf(const char* record, const DataSetField& f,
                               const std::map<std::string, std::string>& calcValues) const {
    // Calculated values are looked up by upper-case name; one the hook did not set reads empty.
    if (f.calculated) {
        auto it = calcValues.find(UpperCp1251(f.name));
        return it == calcValues.end() ? std::string() : it->second;
    }
    std::string text = FieldString(record, file_->Fields()[std::size_t(f.tableIndex)]);
    // With translateAscii_ the stored text is OEM and is turned into ANSI for the caller;
    // SetFieldText converts back.
    return translateAscii_ ? OemToAnsi(text) : text;
}

std::string DbfDataSet::FieldText(int index) const {
    CheckFieldIndex(index);
    return TextOf(buffer_.data(), fields_[std::size_t(index)], calcValues_);
}

std::string DbfDataSet::FieldText(std::string_view name) const {
    int i = FieldIndex(name);
    if (i < 0) {
        CheckActive();
        throw NoSuchField(Path(), name);
    }
    return FieldText(i);
}

void DbfDataSet::SetFieldText(int index, std::string_view text) {
    CheckFieldIndex(index);
    const DataSetField& f = fields_[std::size_t(index)];
    // Calculated fields are set only through SetCalculatedValue.
    if (f.calculated) throw Error(Format("Field '%s' cannot be modified", f.name));
    if (!Editing())
        throw Error("Dataset not in edit or insert mode");
    const FieldDef& column = file_->Fields()[std::size_t(f.tableIndex)];
    PutRawField(buffer_.data(), column, translateAscii_ ? AnsiToOem(text) : std::string(text));
    modified_ = true;
    Notify({DataChange::Kind::FieldChanged, index});
}

void DbfDataSet::SetFieldText(std::string_view name, std::string_view text) {
    int i = FieldIndex(name);
    if (i < 0) {
        CheckActive();
        throw NoSuchField(Path(), name);
    }
    SetFieldText(i, text);
}

void DbfDataSet::SetCalculatedValue(std::string_view name, std::string_view text) {
    int i = FieldIndex(name);
    if (i < 0 || !fields_[std::size_t(i)].calculated)
        throw NoSuchField(Path(), name);
    // Cut to the field's width in bytes: width 3 keeps "ABC" of "ABCDE".
    std::string value(text.substr(0, fields_[std::size_t(i)].width));
    calcValues_[UpperCp1251(name)] = value;
}

std::string DbfDataSet::GetFieldRaw(std::string_view name) const {
    // Reaches table columns only, through TableField, which also requires an open data set.
    return std::string(RawField(buffer_.data(), TableField(name)));
}

std::string DbfDataSet::GetFieldString(std::string_view name) const {
    return FieldString(buffer_.data(), TableField(name));
}

void DbfDataSet::PutFieldRaw(std::string_view name, std::string_view text) {
    const FieldDef& f = TableField(name);
    PutRawField(buffer_.data(), f, text);
    modified_ = true;
    // The index sent is -1 when the name is not found among the data set's fields.
    Notify({DataChange::Kind::FieldChanged, FieldIndex(name)});
}

void DbfDataSet::PutFieldString(std::string_view name, std::string_view text) {
    const FieldDef& f = TableField(name);
    if (!Editing())
        throw Error("Dataset not in edit or insert mode");
    PutStringField(buffer_.data(), f, text);
    modified_ = true;
    Notify({DataChange::Kind::FieldChanged, FieldIndex(name)});
}

bool DbfDataSet::LocateNext(std::string_view names, const std::vector<std::string>& values,
                            int start, LocateOptions options) {
    CheckBrowseMode();
    std::vector<const FieldDef*> columns;
    for (const auto& name : SplitNames(names)) columns.push_back(&file_->Field(name));
    // Fewer values than columns throws; values beyond the column count are ignored.
    if (columns.empty() || values.size() < columns.size())
        throw NoSuchField(Path(), names);

    // The values as the columns would hold them.
    std::string scratch(buffer_.size(), ' ');
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Each value is written into a scratch record and read back, so it is padded or cut
        // exactly as a stored value would be.
        PutStringField(scratch.data(), *columns[i], values[i]);
        std::string v = FieldString(scratch.data(), *columns[i]);
        wanted.push_back(options.caseInsensitive ? UpperCp1251(v) : v);
    }

    // A negative start searches after the current record; any other start searches from record 1.
    std::uint32_t from = start < 0 ? recNo_ + 1 : 1;
    if (start < 0 && recNo_ == 0) return false;
    std::string record(buffer_.size(), ' ');
    // The search ends at the first record that cannot be read.
    for (std::uint32_t n = from; file_->ReadRecord(n, record.data()); ++n) {
        if (!Visible(n, record.data())) continue;
        bool match = true;
        for (std::size_t i = 0; i < columns.size() && match; ++i) {
            std::string v = FieldString(record.data(), *columns[i]);
            if (options.caseInsensitive) v = UpperCp1251(v);
            if (options.partialKey && i + 1 == columns.size())
                match = v.compare(0, wanted[i].size(), wanted[i]) == 0;
            else
                match = v == wanted[i];
        }
        if (match) {
            buffer_ = record;
            bof_ = eof_ = false;
            StandOn(n);
            return true;
        }
    }
    return false;
}

void DbfDataSet::CopyRecordFrom(DbfDataSet& source) {
    CheckActive();
    source.CheckActive();
    if (state_ != DataSetState::Browse || source.state_ != DataSetState::Browse)
        throw Error("Dataset not in browse mode");
    CheckWritable();
    const auto& a = file_->Fields();
    const auto& b = source.file_->Fields();
    // The layouts must match column by column in name, width and type, and in record length,
    // because the record bytes are copied as they are.
    bool sameLayout = a.size() == b.size() && file_->RecordLength() == source.file_->RecordLength();
    for (std::size_t i = 0; sameLayout && i < a.size(); ++i)
        sameLayout = a[i].name == b[i].name && a[i].width == b[i].width && a[i].type == b[i].type;
    if (!sameLayout) throw Error("Field list is invalid");
    if (source.recNo_ == 0) throw Error("Cannot perform this operation on an empty dataset");

    // The source's current buffer is copied, flag byte included, and appended as a new record that
    // is then read back.
    std::string record = source.buffer_;
    std::uint32_t n = file_->AppendRecord(record.data());
    if (!file_->ReadRecord(n, buffer_.data()))
        throw RecordNotInTable(n, Path());
    RecordWritten(n, buffer_.data());
    Notify({DataChange::Kind::RecordPosted, -1, n, true, Visible(n, buffer_.data())});
    bof_ = eof_ = false;
    StandOn(n);
    // The source may be this same data set, which then copies its own current record; a different
    // source is refreshed so it sees the appended record.
    if (&source != this) {
        source.file_->RefreshHeader();
        source.Refresh();
    }
}

}  // namespace rvm::dbf
