/*
 * Runs a cursor over one table file. It walks forward and back and skips deleted records unless
 * ShowDeleted is on, and it can serve reads from a read-ahead block. Editing and appending go
 * through a separate buffer, then Post or Cancel; Edit also locks the record. It can also search
 * records, pack the table and build the table's index files. Shared state is `mode_`, `recNo_`,
 * `bof_`/`eof_` and `record_`, which points either into `buffer_` or into `block_`. Calls run Edit
 * or Append, then the Put methods, then Post or Cancel, and every write that Post makes rebuilds
 * all attached indexes.
 */
#include "core/dbf/dbf_table.h"

#include <algorithm>
#include <filesystem>

#include "core/dbf/expression.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/os_file.h"
#include "core/dbf/errors.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
namespace {

// Bytes per read-ahead block; records per block are this divided by the record length, at least 1,
// e.g. 262144 / 1000 gives 262 records.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

}  // namespace

// The first flag passed to TableFile is set for Read and ReadWrite, the second for ReadWrite and
// Exclusive.
DbfTable::DbfTable(const std::string& path, TableAccess access, TableFileOptions options)
    : file_(std::make_unique<TableFile>(
          path, access == TableAccess::Read || access == TableAccess::ReadWrite,
          access == TableAccess::ReadWrite || access == TableAccess::Exclusive, options)) {
    // The buffer holds one record plus a trailing end-of-file byte, which every later fill leaves
    // alone.
    buffer_.assign(std::size_t(file_->RecordLength()) + 1, ' ');
    buffer_.back() = kEndOfFile;
    GotoTop();
}

// Only Edit holds a record lock; Append never takes one.
DbfTable::~DbfTable() {
    if (mode_ == Mode::Edit) file_->UnlockRecord(recNo_);
}

// Byte 0 of a record is its delete flag.
bool DbfTable::Visible(const char* record) const {
    return showDeleted_ || record[0] == kLiveFlag;
}

// Returns with `record_` pointing at record n. With read-ahead off it reads into `buffer_`. With
// it on, a hit in the block is served in place, and a miss refills the block starting at n.
bool DbfTable::Load(std::uint32_t n) {
    const std::uint32_t len = file_->RecordLength();
    record_ = buffer_.data();
    if (!readAhead_) return file_->ReadRecord(n, buffer_.data());
    // E.g. with `blockFirst_` 10 and `blockCount_` 262, records 10 to 271 come from the block.
    if (n < blockFirst_ || n >= blockFirst_ + blockCount_) {
        // An out-of-range number empties the block so the next hit test cannot match stale data.
        if (n < 1 || n > file_->RecordCount()) {
            // Let the plain read decide between the end and a bad number.
            blockCount_ = 0;
            return file_->ReadRecord(n, buffer_.data());
        }
        std::uint32_t perBlock = std::max<std::uint32_t>(1, std::uint32_t(kReadAheadBytes / len));
        block_.resize(std::size_t(perBlock) * len);
        blockFirst_ = n;
        blockCount_ = file_->ReadRecords(n, perBlock, block_.data());
    }
    // Browsing reads the record where it lies in the block; Edit and Append
    // work on a copy in the buffer.
    record_ = block_.data() + std::size_t(n - blockFirst_) * len;
    return true;
}

// Refreshes the header first so that records appended meanwhile count. `recNo_` becomes count + 1,
// and the blank buffer makes field reads at Eof give spaces.
void DbfTable::SetEof() {
    file_->RefreshHeader();
    recNo_ = file_->RecordCount() + 1;
    std::fill(buffer_.begin(), buffer_.end() - 1, ' ');
    record_ = buffer_.data();
    eof_ = true;
}

void DbfTable::GotoTop() {
    for (std::uint32_t n = 1;; ++n) {
        if (!Load(n)) {
            // No visible record at all: Bof and Eof are both set.
            SetEof();
            bof_ = true;
            return;
        }
        if (Visible(record_)) {
            recNo_ = n;
            bof_ = eof_ = false;
            return;
        }
    }
}

void DbfTable::GotoBottom() {
    file_->RefreshHeader();
    // Scans down from the last record, skipping hidden ones.
    for (std::uint32_t n = file_->RecordCount(); n >= 1; --n) {
        if (Load(n) && Visible(record_)) {
            recNo_ = n;
            bof_ = eof_ = false;
            return;
        }
    }
    SetEof();
    bof_ = true;
}

void DbfTable::Next() {
    // At Eof, Next does nothing; running off the end sets Eof but leaves `bof_` as it was.
    if (eof_) return;
    for (std::uint32_t n = recNo_ + 1;; ++n) {
        if (!Load(n)) {
            SetEof();
            return;
        }
        if (Visible(record_)) {
            recNo_ = n;
            bof_ = false;
            return;
        }
    }
}

void DbfTable::Prior() {
    // From Eof, `recNo_` is count + 1, so the scan starts on the last record. When nothing visible
    // lies before, the cursor goes to the first visible record with Bof set.
    for (std::uint32_t n = recNo_; n > 1;) {
        --n;
        if (Load(n) && Visible(record_)) {
            recNo_ = n;
            bof_ = eof_ = false;
            return;
        }
    }
    GotoTop();
    bof_ = true;
}

void DbfTable::Go(std::uint32_t recordNumber) {
    // A number outside the file gives Eof; a hidden target moves on to the next visible record.
    if (!Load(recordNumber)) {
        SetEof();
        return;
    }
    recNo_ = recordNumber;
    bof_ = eof_ = false;
    if (!Visible(record_)) Next();
}

const FieldDef& DbfTable::FieldAt(int fieldNumber) const {
    const auto& fields = file_->Fields();
    // Field numbers are 1-based.
    if (fieldNumber < 1 || std::size_t(fieldNumber) > fields.size())
        throw NoSuchField(file_->Path(), std::to_string(fieldNumber));
    return fields[std::size_t(fieldNumber) - 1];
}

std::string DbfTable::GetFieldString(std::string_view name) const {
    // Reads go through `record_`, so during Edit or Append they see the buffer being changed.
    return FieldString(record_, file_->Field(name));
}

std::string DbfTable::GetFieldRaw(std::string_view name) const {
    return std::string(RawField(record_, file_->Field(name)));
}

std::string DbfTable::GetFieldString(int fieldNumber) const {
    return FieldString(record_, FieldAt(fieldNumber));
}

std::string_view DbfTable::GetFieldRawView(int fieldNumber) const {
    return RawField(record_, FieldAt(fieldNumber));
}

void DbfTable::CheckWriteMode() const {
    // Put methods write `buffer_`, which `record_` points at in both write modes.
    if (mode_ == Mode::Browse) throw Error("Dataset not in edit or insert mode");
}

void DbfTable::PutFieldString(std::string_view name, std::string_view text) {
    const FieldDef& f = file_->Field(name);
    CheckWriteMode();
    PutStringField(buffer_.data(), f, text);
}

void DbfTable::PutFieldRaw(std::string_view name, std::string_view text) {
    const FieldDef& f = file_->Field(name);
    CheckWriteMode();
    PutRawField(buffer_.data(), f, text);
}

void DbfTable::Edit() {
    if (mode_ != Mode::Browse) return;
    if (!file_->Writable()) throw Error("Cannot modify a read-only dataset");
    file_->RefreshHeader();
    // An empty table or a cursor at Eof turns Edit into Append.
    if (file_->RecordCount() == 0 || eof_) {
        Append();
        return;
    }
    // The lock comes before the read so the buffer holds the locked record's contents; a failed
    // read releases it again.
    file_->LockRecord(recNo_);
    try {
        // The cached block would go stale once this record is rewritten.
        blockCount_ = 0;
        record_ = buffer_.data();
        file_->ReadRecord(recNo_, buffer_.data());
    } catch (...) {
        file_->UnlockRecord(recNo_);
        throw;
    }
    oldBuffer_ = buffer_;
    mode_ = Mode::Edit;
}

void DbfTable::Append() {
    if (mode_ != Mode::Browse) return;
    if (!file_->Writable()) throw Error("Cannot modify a read-only dataset");
    // Saves the record on view, which may lie in the block, so Cancel can show it again.
    oldBuffer_.assign(record_, buffer_.size() - 1);
    oldBuffer_ += kEndOfFile;
    std::fill(buffer_.begin(), buffer_.end() - 1, ' ');
    record_ = buffer_.data();
    mode_ = Mode::Append;
}

void DbfTable::Post() {
    // The file is about to change, so the cached block is dropped.
    blockCount_ = 0;
    const Mode mode = mode_;
    if (mode == Mode::Edit) {
        file_->RewriteRecord(recNo_, buffer_.data(), false);
        file_->UnlockRecord(recNo_);
    } else if (mode == Mode::Append) {
        // The new record's number becomes current. Setting the live flag makes the buffer match
        // what was written.
        recNo_ = file_->AppendRecord(buffer_.data());
        buffer_[0] = kLiveFlag;
        bof_ = eof_ = false;
    }
    mode_ = Mode::Browse;
    // Each write rebuilds every attached index from the whole table.
    if (mode != Mode::Browse) RebuildIndexes();
}

void DbfTable::Cancel() {
    if (mode_ == Mode::Edit) file_->UnlockRecord(recNo_);
    if (mode_ != Mode::Browse) {
        // Restores the pre-edit record, or after Append the record that was on view before.
        buffer_ = oldBuffer_;
        record_ = buffer_.data();
    }
    mode_ = Mode::Browse;
}

void DbfTable::Delete() {
    // A new unposted record is just discarded. Otherwise the flag is set through Edit and Post;
    // other changes already made in Edit are posted too. The cursor stays on the deleted record.
    if (mode_ == Mode::Append) return Cancel();
    if (eof_) throw Error("Cannot perform this operation on an empty dataset");
    if (mode_ == Mode::Browse) Edit();
    buffer_[0] = kDeletedFlag;
    Post();
}

bool DbfTable::SearchField(std::string_view value, int fieldNumber, std::uint32_t lastRecord,
                           std::uint32_t& startRecord) {
    // An empty text would be "contained" in the first record of all.
    if (value.empty()) return false;
    // The match is a case-insensitive substring test on raw field text, using CP1251 upper case.
    const std::string needle = UpperCp1251(value);
    const auto& fields = file_->Fields();
    // `fieldNumber` 0 searches every column; one beyond the column count finds nothing.
    if (fieldNumber < 0 || std::size_t(fieldNumber) > fields.size()) return false;
    file_->RefreshHeader();
    std::uint32_t last = file_->RecordCount();
    // E.g. `startRecord` 0 scans from record 1. A hit at 7 sets `startRecord` to 7, so the next
    // call resumes at 8.
    if (lastRecord != 0) last = std::min(last, lastRecord);
    const std::uint32_t savedRecNo = recNo_;
    const bool savedEof = eof_, savedBof = bof_;
    std::string upper;
    for (std::uint32_t n = startRecord + 1; n <= last; ++n) {
        if (!Load(n)) break;
        // Deleted records are never matched, whatever ShowDeleted says.
        if (record_[0] != kLiveFlag) continue;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fieldNumber != 0 && i + 1 != std::size_t(fieldNumber)) continue;
            // A column narrower than the search text cannot contain it.
            if (fields[i].width < needle.size()) continue;
            upper = UpperCp1251(RawField(record_, fields[i]));
            if (upper.find(needle) != std::string::npos) {
                recNo_ = n;
                bof_ = eof_ = false;
                startRecord = n;
                return true;
            }
        }
    }
    // Back to where the search started.
    if (savedEof) {
        SetEof();
        bof_ = savedBof;
    } else {
        // Reloading points `record_` back at the saved record, because the scan moved it.
        Load(savedRecNo);
        recNo_ = savedRecNo;
        eof_ = false;
        bof_ = savedBof;
    }
    return false;
}

void DbfTable::ShowDeleted(bool on) { showDeleted_ = on; }

void DbfTable::SetReadAhead(bool on) {
    readAhead_ = on;
    blockCount_ = 0;
    // Swapping with an empty string frees the block's memory, which `clear` might keep.
    if (!on) std::string().swap(block_);
}

void DbfTable::PackTable() {
    // An edit in progress is posted before packing.
    if (mode_ != Mode::Browse) Post();
    const bool savedShowDeleted = showDeleted_;
    showDeleted_ = false;
    // Packing renumbers records, so cached blocks and index entries are stale.
    blockCount_ = 0;
    file_->Pack();
    RebuildIndexes();
    showDeleted_ = savedShowDeleted;
    GotoTop();
}

// ---- indexes ---------------------------------------------------------------

std::string DbfTable::IndexPath(const std::string& name) const {
    namespace fs = std::filesystem;
    // A bare name goes beside the table and gets ".ndx" when it has no extension, e.g. "CUST" next
    // to "/data/T.DBF" gives "/data/CUST.ndx".
    fs::path p = PathOf(name);
    if (!p.has_parent_path()) p = PathOf(file_->Path()).parent_path() / p;
    if (!p.has_extension()) p += ".ndx";
    return TextOf(p);
}

std::vector<IndexEntry> DbfTable::IndexEntries(const std::string& forCondition,
                                               const std::string& keyExpression,
                                               std::size_t& keyLength) const {
    const auto& fields = file_->Fields();
    Expression key = Expression::Compile(keyExpression, fields);
    Expression condition;
    if (!forCondition.empty()) condition = Expression::CompileFilter(forCondition, fields);
    // The key must be text with a length from 1 to `kMaxIndexKeyLength`; anything else is reported
    // as a syntax error.
    if (key.Type() != ExprType::Text)
        throw Error(Format("Syntax Error in expression \"%s\"", keyExpression));
    keyLength = key.TextLength();
    if (keyLength < 1 || keyLength > kMaxIndexKeyLength)
        throw Error(Format("Syntax Error in expression \"%s\"", keyExpression));

    // Every live record in file order, whatever the cursor's switches say.
    std::vector<IndexEntry> entries;
    file_->RefreshHeader();
    const std::uint32_t len = file_->RecordLength();
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, std::uint32_t((256 * 1024) / len));
    std::string block(std::size_t(perBlock) * len, ' ');
    // Reads the file directly in blocks, so the cursor, its block and its ShowDeleted setting are
    // untouched.
    for (std::uint32_t n = 1; n <= file_->RecordCount();) {
        std::uint32_t got = file_->ReadRecords(n, perBlock, block.data());
        for (std::uint32_t i = 0; i < got; ++i) {
            std::string_view record(block.data() + std::size_t(i) * len, len);
            if (record[0] != kLiveFlag) continue;
            if (!condition.Empty() && !condition.EvaluateBool(record)) continue;
            std::string k = key.EvaluateText(record);
            while (!k.empty() && k.back() == ' ') k.pop_back();
            entries.push_back({std::move(k), n + i});
        }
        n += got;
    }
    return entries;
}

void DbfTable::CreateIndex(const std::string& indexFile, const std::string& tag,
                           const std::string& forCondition, const std::string& keyExpression) {
    // Any attached indexes are detached first.
    CloseIndexes();
    const std::string path = IndexPath(indexFile);
    const std::filesystem::path p = PathOf(path);
    std::string ext = UpperCp1251(TextOf(p.extension()));
    IndexDefinition definition;
    // For an .NTX or .NDX file the tag is the file's stem, e.g. "ORD.NDX" gives "ORD" whatever
    // `tag` says.
    definition.tagName = ext == ".NTX" || ext == ".NDX" ? TextOf(p.stem()) : tag;
    definition.keyExpression = keyExpression;
    definition.forCondition = forCondition;
    auto entries = IndexEntries(forCondition, keyExpression, definition.keyLength);
    IndexFile::Write(path, definition, std::move(entries));
}

void DbfTable::OpenIndex(const std::string& indexFiles, const std::string& tag) {
    CloseIndexes();
    std::vector<std::string> names;
    std::string current;
    char quote = 0;
    // Splits on ',' or ';' outside quotes and drops the quotes, e.g. `"a,b.ndx"; c` gives
    // `a,b.ndx` and ` c`.
    for (char c : indexFiles) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',' || c == ';') {
            names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    names.push_back(current);
    std::vector<IndexFile> opened;
    for (auto& name : names) {
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Names are trimmed of spaces, and empty ones are skipped.
        if (name.empty()) continue;
        opened.push_back(IndexFile::Open(ResolveFileName(IndexPath(name))));
    }
    bool found = std::any_of(opened.begin(), opened.end(),
                             [&](const IndexFile& f) { return f.HasTag(tag); });
    // When no file has the tag, this throws with the earlier indexes already detached and none
    // attached.
    if (!found) throw Error(Format("Cannot find index tag %s", tag));
    indexes_ = std::move(opened);
    file_->SetIndexAttached(true);
}

int DbfTable::FindKey(const std::string& tag, std::string_view searchText) const {
    // Searches the first index that has the tag; -1 when none has it.
    for (const auto& index : indexes_)
        if (index.HasTag(tag)) return int(index.Find(searchText));
    return -1;
}

void DbfTable::CloseIndexes() {
    indexes_.clear();
    file_->SetIndexAttached(false);
}

void DbfTable::RebuildIndexes() {
    for (auto& index : indexes_) {
        IndexDefinition definition = index.Definition();
        auto entries =
            IndexEntries(definition.forCondition, definition.keyExpression, definition.keyLength);
        IndexFile::Write(index.Path(), definition, std::move(entries));
        // Reopening makes the in-memory index match the file just written.
        index = IndexFile::Open(index.Path());
    }
}

}  // namespace rvm::dbf
