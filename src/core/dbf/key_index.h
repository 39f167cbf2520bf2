#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf/expression.h"
#include "core/dbf/index_file.h"
#include "core/dbf/table_writes.h"

namespace rvm::dbf {

class TableFile;

// How long after a table's last recorded change a state taken of it is
// trusted to change with the next write: one tick of the file system's
// clock. File systems keep times in ticks of a coarse clock (a few
// milliseconds on Linux); times without a fraction of a second come from
// one that keeps whole seconds (ext4 with small inodes, many network
// shares) or two (FAT), where a change in place can leave size and times as
// they were for up to two seconds. Tests pass short ones.
struct KeyIndexOptions {
    std::chrono::nanoseconds settle = std::chrono::milliseconds(50);
    std::chrono::nanoseconds wholeSecondsSettle = std::chrono::seconds(2);
};

// The keys of a table's live records that pass a FOR condition, kept in
// memory from one search to the next: what an index file built over the
// table would hold, without reading the whole table for every search.
//
// Before each search Update compares the table file with the state the keys
// were taken from. This process's own writes through TableFile are followed
// record by record as they happen (the state before such a write must be
// the one the keys match, so that no other writer slipped in unseen). Any
// other difference (another copy of the program appending, changing or
// deleting a row, the file replaced, packed or restored) makes Update read
// the whole table again: an append by another writer cannot be told apart
// by the file's size and times from an append plus a change in place.
// A table read within moments of a write to it is read again at the next
// Update, in case a second write fell into the same tick of the file
// system's clock.
class KeyIndex {
public:
    KeyIndex(std::string tablePath, std::string forCondition, std::string keyExpression,
             KeyIndexOptions options = {});
    ~KeyIndex();
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

    // Brings the keys up to date with the table, which it opens shared and
    // read-only for the moment; fails as opening the table or compiling the
    // expressions fails.
    void Update();

    // As IndexFile::Find: the lowest record number whose key equals
    // `searchText`, both without trailing blanks; 0 when none.
    std::uint32_t Find(std::string_view searchText) const;

    // Record r's key padded with blanks at (r - 1) * KeyLength(), and the
    // indexed records in index order (key bytes, then record number): what
    // IndexFile::WriteOrdered takes.
    std::string_view KeysByRecord() const { return keys_; }
    const std::vector<std::uint32_t>& Order() const { return sorted_; }
    std::size_t KeyLength() const { return keyLength_; }
    const std::string& KeyExpression() const { return keyText_; }
    const std::string& ForCondition() const { return forText_; }
    // Moves whenever the entries or the key length change.
    std::uint64_t Version() const { return version_; }
    // How many times the whole table was read; for tests and measurements.
    std::uint64_t FullReads() const { return fullReads_; }

private:
    void ReadWholeTable(TableFile& file);
    // The key of a record when the record belongs in the index.
    bool KeyOf(std::string_view record, std::string& key) const;
    std::string_view KeyAt(std::uint32_t record) const;
    // Index order: key bytes, then record number.
    bool Before(std::uint32_t a, std::uint32_t b) const;
    void Follow(const TableWrite& write);
    // Insert puts a record whose key is in place into the order; Erase takes
    // it out while its old key is still there.
    void Insert(std::uint32_t record);
    void Erase(std::uint32_t record);

    std::string path_;
    KeyIndexOptions options_;
    std::string forText_;
    std::string keyText_;
    Expression condition_;
    Expression key_;
    std::size_t keyLength_ = 0;
    std::uint16_t recordLength_ = 0;

    // Records 1..n at [0..n-1]: whether each is in the index, and its key
    // padded to the key length (one block rather than a text per record).
    std::vector<char> indexed_;
    std::string keys_;
    std::vector<std::uint32_t> sorted_;  // the indexed records in index order

    TableFileState state_;  // what the entries match
    bool current_ = false;  // false: read the whole table at the next Update
    bool settled_ = false;  // false: the state was taken too soon after a write
    std::uint64_t version_ = 0;
    std::uint64_t fullReads_ = 0;
    int watch_ = 0;
};

}  // namespace rvm::dbf
