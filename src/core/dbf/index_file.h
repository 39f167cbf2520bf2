#pragma once

// An index file: one tag over one table, written in one go from a list of
// keys and never updated in place (it is rebuilt whenever it is needed).
//
// Layout, 1024-byte pages, numbers little-endian:
//
//   page 0, the header
//     0..7    magic "RVMINDEX"
//     8..9    version, 1
//     10..11  page size, 1024
//     12..13  key length K, 1..1016
//     14..15  entries per leaf page P = 1020 / (K + 4)
//     16..19  entry count N
//     20..23  page count = 1 + ceil(N / P); the file is exactly this long
//     24..27  CRC-32 (the zlib one) of the whole file, taken with these four
//             bytes zero
//     28..29  tag name length
//     30..31  key expression length
//     32..33  FOR condition length
//     34..63  zero
//     64..    tag name, key expression and FOR condition, one after another,
//             at most 960 bytes together
//   pages 1 .. page count - 1, the leaves
//     0..1    entries in this page: P, except N - (page count - 2) * P in the
//             last one
//     2..3    zero
//     4..     entries of K + 4 bytes: the key padded with blanks to K bytes,
//             then the record number (1-based, never 0)
//   every byte not named above is zero.
//
// Entries ascend across the leaves by key bytes compared as unsigned values;
// equal keys ascend by record number. Keys lose their trailing blanks before
// they are padded, so two padded keys are equal exactly when the keys are
// equal after removing trailing blanks, and a search pads its text the same
// way. The checksum lets us refuse a damaged file instead of answering from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rvm::dbf {

inline constexpr std::size_t kIndexPageSize = 1024;
inline constexpr std::size_t kMaxIndexKeyLength = 1016;

struct IndexEntry {
    std::string key;  // trailing blanks do not count
    std::uint32_t record = 0;
};

// What an index file says about itself.
struct IndexDefinition {
    std::string tagName;
    std::string keyExpression;
    std::string forCondition;
    std::size_t keyLength = 0;
};

// An index file read whole into memory (a few thousand rows make a few
// hundred kilobytes at most); searching it touches no disk.
class IndexFile {
public:
    // Writes a new file, replacing any file of that name. The caller's key
    // length comes from the key expression, so a key longer than it, a record
    // number 0, a key length outside 1..kMaxIndexKeyLength or texts that do not
    // fit into the header are programming errors (std::invalid_argument).
    // File errors: "Access denied to file %s", "Error %d in Write of file %s at
    // block %d".
    static void Write(const std::string& path, const IndexDefinition& definition,
                      const std::vector<IndexEntry>& entries);
    // As Write, from keys already padded and sorted: record r's key is at
    // (r - 1) * key length in `keysByRecord`, and `records` lists the
    // records in index order (key bytes, then record number). A record 0 or
    // one without a key there is a programming error.
    static void WriteOrdered(const std::string& path, const IndexDefinition& definition,
                             std::string_view keysByRecord,
                             const std::vector<std::uint32_t>& records);

    // Reads and checks a file: "File %s could not be found", "Access denied
    // to file %s", and "Index file %s is corrupted" for anything that is not a
    // complete, intact file of ours.
    static IndexFile Open(const std::string& path);
    // The checks of Open on bytes already read; `path` only names the file in
    // the message.
    static IndexFile FromBytes(std::string bytes, const std::string& path);

    const std::string& Path() const { return path_; }
    const IndexDefinition& Definition() const { return definition_; }
    const std::string& TagName() const { return definition_.tagName; }
    // Tag names are compared without regard to case.
    bool HasTag(std::string_view name) const;
    std::uint32_t EntryCount() const { return count_; }

    // The record number of the first entry whose key equals `searchText`,
    // both without trailing blanks: the lowest record number with that key.
    // Exact match only, no prefix match; 0 when no entry has that key.
    std::uint32_t Find(std::string_view searchText) const;

private:
    IndexFile() = default;

    const char* EntryAt(std::uint32_t i) const;

    std::string path_;
    IndexDefinition definition_;
    std::string bytes_;
    std::uint32_t count_ = 0;
    std::size_t perPage_ = 0;
};

}  // namespace rvm::dbf
