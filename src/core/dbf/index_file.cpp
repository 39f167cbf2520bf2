/*
 * Writes and reads a sorted index file whose entries pair a fixed-length key with a record number.
 * Page 0 holds the header, a checksum over the whole file, and the tag name, key expression and
 * FOR condition. Pages from 1 on are leaves: each starts with its entry count and a zero 16-bit
 * field, followed by entries made of the key and a 32-bit record number. Write and WriteOrdered
 * lay the entries out in key order through WritePages. Open reads the whole file, FromBytes checks
 * its header, checksum and order, and Find then searches it by bisection.
 */
#include "core/dbf/index_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "core/dbf/errors.h"
#include "core/dbf/system.h"
#include "core/error.h"
#include "core/text/cp1251.h"
#include "core/text/trim.h"

namespace rvm::dbf {
namespace {

constexpr char kMagic[8] = {'R', 'V', 'M', 'I', 'N', 'D', 'E', 'X'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kLeafHeader = 4;
constexpr std::size_t kTextsOffset = 64;
// The three texts share page 0 after offset 64, so together they may not fill more than the rest
// of that page.
constexpr std::size_t kMaxTexts = kIndexPageSize - kTextsOffset;
constexpr std::size_t kChecksumOffset = 24;

std::uint16_t GetU16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t GetU32(const char* p) {
    return static_cast<std::uint32_t>(GetU16(p)) | static_cast<std::uint32_t>(GetU16(p + 2)) << 16;
}
void PutU16(char* p, std::size_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(char* p, std::size_t v) {
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, (v >> 16) & 0xFFFF);
}

// CRC-32 (the polynomial of zip files), eight bytes per step: the tables
// give each byte's effect from one to eight steps ahead.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

std::uint32_t CrcUpdate(std::uint32_t c, const unsigned char* p, std::size_t n) {
    for (; n >= 8; p += 8, n -= 8) {
        // Only the first four bytes are combined with the running value, since it is 32 bits wide;
        // the other four enter through the tables with fewer steps ahead.
        const std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
            kCrc[4][lo >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
    }
    // Bytes left after the last group of eight are folded in one at a time.
    for (; n > 0; ++p, --n) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

// The checksum field itself counts as zero bytes.
std::uint32_t FileChecksum(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char zeros[4] = {};
    std::uint32_t c = 0xFFFFFFFFu;
    // A buffer that ends before the checksum field is summed whole; it starts from all ones and is
    // inverted at the end, like the first case.
    if (bytes.size() <= kChecksumOffset) return CrcUpdate(c, p, bytes.size()) ^ 0xFFFFFFFFu;
    c = CrcUpdate(c, p, kChecksumOffset);
    // Zero bytes stand in for the checksum field, so the stored value never feeds into its own
    // sum, and the sum is the same before and after the field is filled.
    const std::size_t field = std::min<std::size_t>(4, bytes.size() - kChecksumOffset);
    c = CrcUpdate(c, zeros, field);
    const std::size_t rest = kChecksumOffset + field;
    c = CrcUpdate(c, p + rest, bytes.size() - rest);
    return c ^ 0xFFFFFFFFu;
}

std::size_t EntriesPerPage(std::size_t keyLength) {
    // Each entry is the key plus a 4-byte record number; a key length of 10 gives 14-byte entries
    // and (page size - 4) / 14 of them per leaf.
    return (kIndexPageSize - kLeafHeader) / (keyLength + 4);
}

std::uint64_t PagesFor(std::uint64_t count, std::size_t perPage) {
    // One header page plus enough leaves: 250 entries at 100 per page need 1 + 3 = 4 pages, and no
    // entries still need 1 page.
    return 1 + (count + perPage - 1) / perPage;
}

// What page 0 holds, checked for sizes that make sense; the texts and the
// leaves are checked by the caller.
struct Header {
    std::size_t keyLength = 0;
    std::size_t perPage = 0;
    std::uint32_t count = 0;
    std::uint64_t pages = 0;
    std::size_t tagLength = 0, keyTextLength = 0, forLength = 0;
};

bool DecodeHeader(const char* page, Header& h) {
    if (std::memcmp(page, kMagic, sizeof kMagic) != 0) return false;
    if (GetU16(page + 8) != kVersion || GetU16(page + 10) != kIndexPageSize) return false;
    h.keyLength = GetU16(page + 12);
    if (h.keyLength < 1 || h.keyLength > kMaxIndexKeyLength) return false;
    h.perPage = GetU16(page + 14);
    // Entries per page and the page count must equal what the key length and the count give, so a
    // damaged header cannot describe any layout other than the one WritePages produces.
    if (h.perPage != EntriesPerPage(h.keyLength)) return false;
    h.count = GetU32(page + 16);
    h.pages = GetU32(page + 20);
    if (h.pages != PagesFor(h.count, h.perPage)) return false;
    h.tagLength = GetU16(page + 28);
    h.keyTextLength = GetU16(page + 30);
    h.forLength = GetU16(page + 32);
    // Keeping the texts on page 0 lets FromBytes copy them without further bounds checks.
    return h.tagLength + h.keyTextLength + h.forLength <= kMaxTexts;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Corrupted(const std::string& path) {
    throw Error(Format("Index file %s is corrupted", path));
}

}  // namespace

namespace {

void CheckDefinition(const IndexDefinition& definition, std::size_t count) {
    if (definition.keyLength < 1 || definition.keyLength > kMaxIndexKeyLength)
        throw std::invalid_argument("index key length out of range");
    if (definition.tagName.size() + definition.keyExpression.size() +
            definition.forCondition.size() > kMaxTexts)
        throw std::invalid_argument("index tag and expressions too long");
    // The count and the record numbers are stored in 32 bits.
    if (count > UINT32_MAX) throw std::invalid_argument("too many index entries");
}

// Lays out and writes the file: entry i (in index order) has the padded key
// at keyAt(i) and the record recordAt(i).
template <typename KeyAt, typename RecordAt>
void WritePages(const std::string& path, const IndexDefinition& definition, std::size_t count,
                KeyAt keyAt, RecordAt recordAt) {
    const std::size_t keyLength = definition.keyLength;
    const std::size_t entrySize = keyLength + 4;
    const std::size_t perPage = EntriesPerPage(keyLength);
    const std::size_t pages = PagesFor(count, perPage);
    // The whole file is built in memory, zero-filled, and written with a single fwrite.
    std::string file(pages * kIndexPageSize, '\0');
    char* header = file.data();
    std::memcpy(header, kMagic, sizeof kMagic);
    PutU16(header + 8, kVersion);
    PutU16(header + 10, kIndexPageSize);
    PutU16(header + 12, keyLength);
    PutU16(header + 14, perPage);
    PutU32(header + 16, count);
    PutU32(header + 20, pages);
    PutU16(header + 28, definition.tagName.size());
    PutU16(header + 30, definition.keyExpression.size());
    PutU16(header + 32, definition.forCondition.size());
    const std::string texts = definition.tagName + definition.keyExpression + definition.forCondition;
    std::memcpy(header + kTextsOffset, texts.data(), texts.size());

    for (std::size_t i = 0; i < count; ++i) {
        char* page = file.data() + (1 + i / perPage) * kIndexPageSize;
        const std::size_t slot = i % perPage;
        // The first entry of each leaf writes that leaf's count: 250 entries at 100 per page give
        // 100, 100 and 50.
        if (slot == 0) PutU16(page, std::min(perPage, count - i));
        char* entry = page + kLeafHeader + slot * entrySize;
        std::memcpy(entry, keyAt(i), keyLength);
        PutU32(entry + keyLength, recordAt(i));
    }
    // Computed last, over the finished pages.
    PutU32(header + kChecksumOffset, FileChecksum(file));

    FilePtr f(OpenStream(path, "wb"));
    if (!f) throw AccessDenied(path);
    // Called after "wb" has opened the file, which empties any existing one, and before any byte
    // is written.
    BeforeFileChange(FileChange::Write);
    if (std::fwrite(file.data(), 1, file.size(), f.get()) != file.size() || std::fflush(f.get()) != 0) {
        // errno is read before ftell can change it.
        const int code = errno;
        const long at = std::ftell(f.get());
        throw WriteFailed(code, path, at < 0 ? 0L : at);
    }
}

}  // namespace

void IndexFile::Write(const std::string& path, const IndexDefinition& definition,
                      const std::vector<IndexEntry>& entries) {
    CheckDefinition(definition, entries.size());
    const std::size_t keyLength = definition.keyLength;
    const std::size_t count = entries.size();
    // Keys go into one blank-filled buffer of keyLength bytes each, so every key is blank-padded,
    // as Find expects.
    std::string keys(count * keyLength, ' ');
    for (std::size_t i = 0; i < count; ++i) {
        // Trailing blanks do not count against the key length.
        std::string_view key = TrimRight(entries[i].key);
        if (key.size() > keyLength) throw std::invalid_argument("index key longer than the key length");
        // Record 0 is refused because Find returns 0 for no match and FromBytes rejects such an
        // entry.
        if (entries[i].record == 0) throw std::invalid_argument("index entry without a record number");
        std::memcpy(keys.data() + i * keyLength, key.data(), key.size());
    }
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Orders keys byte by byte as unsigned values, then equal keys by record number. This is the
    // order FromBytes checks, and it makes Find return the lowest record among equal keys.
    auto less = [&](std::uint32_t a, std::uint32_t b) {
        int c = std::memcmp(keys.data() + a * keyLength, keys.data() + b * keyLength, keyLength);
        return c != 0 ? c < 0 : entries[a].record < entries[b].record;
    };
    // Entries kept in order in memory come sorted; checking is much cheaper
    // than sorting again.
    if (!std::is_sorted(order.begin(), order.end(), less))
        std::sort(order.begin(), order.end(), less);
    // The indices are sorted rather than the keys, so the key buffer never moves.
    WritePages(
        path, definition, count, [&](std::size_t i) { return keys.data() + order[i] * keyLength; },
        [&](std::size_t i) { return entries[order[i]].record; });
}

void IndexFile::WriteOrdered(const std::string& path, const IndexDefinition& definition,
                             std::string_view keysByRecord,
                             const std::vector<std::uint32_t>& records) {
    CheckDefinition(definition, records.size());
    const std::size_t keyLength = definition.keyLength;
    // keysByRecord holds keyLength bytes per record, with record r at (r - 1) * keyLength, so r *
    // keyLength must not pass its end. The records must already be in key order: nothing here
    // sorts them, and FromBytes rejects a file whose order is wrong.
    for (std::uint32_t r : records)
        if (r == 0 || std::size_t(r) * keyLength > keysByRecord.size())
            throw std::invalid_argument("index entry without a key");
    WritePages(
        path, definition, records.size(),
        [&](std::size_t i) { return keysByRecord.data() + std::size_t(records[i] - 1) * keyLength; },
        [&](std::size_t i) { return records[i]; });
}

IndexFile IndexFile::Open(const std::string& path) {
    // Cleared so that a failed open is judged only by its own errno.
    errno = 0;
    FilePtr f(OpenStream(path, "rb"));
    if (!f) {
        // A missing file or directory is told apart from every other failure to open.
        if (errno == ENOENT || errno == ENOTDIR) throw FileNotFound(path);
        throw AccessDenied(path);
    }
    // The header tells how long the file must be; checking that against the
    // real size first means a damaged header never makes us read or allocate
    // more than the file holds.
    char page[kIndexPageSize];
    if (std::fread(page, 1, sizeof page, f.get()) != sizeof page) Corrupted(path);
    Header h;
    if (!DecodeHeader(page, h)) Corrupted(path);
    if (std::fseek(f.get(), 0, SEEK_END) != 0) Corrupted(path);
    const long size = std::ftell(f.get());
    // A size other than pages * page size is corrupt, and so is a size that ftell cannot report.
    if (size < 0 || static_cast<std::uint64_t>(size) != h.pages * kIndexPageSize) Corrupted(path);

    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (std::fseek(f.get(), 0, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        Corrupted(path);
    return FromBytes(std::move(bytes), path);
}

IndexFile IndexFile::FromBytes(std::string bytes, const std::string& path) {
    Header h;
    // The size is checked before DecodeHeader so it never reads past a short buffer; once the page
    // count matches, every entry lies within bytes_.
    if (bytes.size() < kIndexPageSize || !DecodeHeader(bytes.data(), h)) Corrupted(path);
    if (bytes.size() != h.pages * kIndexPageSize) Corrupted(path);
    if (GetU32(bytes.data() + kChecksumOffset) != FileChecksum(bytes)) Corrupted(path);

    IndexFile file;
    file.path_ = path;
    file.count_ = h.count;
    file.perPage_ = h.perPage;
    file.definition_.keyLength = h.keyLength;
    const char* texts = bytes.data() + kTextsOffset;
    file.definition_.tagName.assign(texts, h.tagLength);
    file.definition_.keyExpression.assign(texts + h.tagLength, h.keyTextLength);
    file.definition_.forCondition.assign(texts + h.tagLength + h.keyTextLength, h.forLength);
    file.bytes_ = std::move(bytes);

    // A file with a right checksum can still have been written wrongly; the
    // search relies on the order, so check it rather than answer wrongly.
    for (std::uint64_t p = 1; p < h.pages; ++p) {
        // Every leaf but the last must be full: with 250 entries at 100 per page, pages 1 to 3
        // must hold 100, 100 and 50.
        const std::uint64_t before = (p - 1) * h.perPage;
        const std::uint64_t expected = std::min<std::uint64_t>(h.perPage, h.count - before);
        const char* page = file.bytes_.data() + p * kIndexPageSize;
        // Bytes 2..3 of each leaf must be zero.
        if (GetU16(page) != expected || GetU16(page + 2) != 0) Corrupted(path);
    }
    for (std::uint32_t i = 0; i < h.count; ++i) {
        const char* entry = file.EntryAt(i);
        const std::uint32_t record = GetU32(entry + h.keyLength);
        if (record == 0) Corrupted(path);
        if (i == 0) continue;
        const char* previous = file.EntryAt(i - 1);
        const int c = std::memcmp(previous, entry, h.keyLength);
        // Keys must never decrease, and among equal keys the record numbers must never decrease.
        if (c > 0 || (c == 0 && GetU32(previous + h.keyLength) > record)) Corrupted(path);
    }
    return file;
}

bool IndexFile::HasTag(std::string_view name) const {
    // Both sides go through the same upper-casing, so tag names match regardless of case.
    return UpperCp1251(name) == UpperCp1251(definition_.tagName);
}

const char* IndexFile::EntryAt(std::uint32_t i) const {
    // Entry i lies on leaf 1 + i / perPage: with 100 per page, entry 250 is slot 50 of page 3.
    const std::size_t page = 1 + i / perPage_;
    const std::size_t slot = i % perPage_;
    return bytes_.data() + page * kIndexPageSize + kLeafHeader + slot * (definition_.keyLength + 4);
}

std::uint32_t IndexFile::Find(std::string_view searchText) const {
    const std::size_t keyLength = definition_.keyLength;
    searchText = TrimRight(searchText);
    // A text longer than the key cannot equal any key, and an empty index holds nothing to find.
    if (searchText.size() > keyLength || count_ == 0) return 0;
    std::string wanted(searchText);
    // Stored keys are blank-padded, so the search text is padded the same way before whole keys
    // are compared.
    wanted.resize(keyLength, ' ');

    std::uint32_t low = 0, high = count_;  // first entry not below `wanted` lies in [low, high]
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        // Bisection ends at the first entry not below `wanted`; among equal keys this is the one
        // with the lowest record number.
        if (std::memcmp(EntryAt(mid), wanted.data(), keyLength) < 0) low = mid + 1;
        else high = mid;
    }
    // Every key is below the search text.
    if (low == count_) return 0;
    const char* entry = EntryAt(low);
    // 0 means no entry has exactly this key.
    return std::memcmp(entry, wanted.data(), keyLength) == 0 ? GetU32(entry + keyLength) : 0;
}

}  // namespace rvm::dbf
