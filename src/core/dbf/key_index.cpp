#include "core/dbf/key_index.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "core/dbf/table_file.h"
#include "core/error.h"
#include "core/text/trim.h"

namespace rvm::dbf {
namespace {

// File systems keep times in ticks of a coarse clock (a few milliseconds on
// Linux); a state taken less than this after the file's last change may miss
// a second change in the same tick.
constexpr std::int64_t kSettleNs = 50'000'000;

// How an index file orders keys: padded with blanks to the key length and
// compared byte by byte as unsigned values. Works on keys without trailing
// blanks, without padding them.
int ComparePadded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    if (common > 0)
        if (int c = std::memcmp(a.data(), b.data(), common)) return c;
    const bool aLonger = a.size() > common;
    for (char ch : (aLonger ? a : b).substr(common))
        if (ch != ' ') return (static_cast<unsigned char>(ch) < ' ') == aLonger ? -1 : 1;
    return 0;
}

bool Before(const IndexEntry& e, std::string_view key, std::uint32_t record) {
    const int c = ComparePadded(e.key, key);
    return c != 0 ? c < 0 : e.record < record;
}

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

KeyIndex::KeyIndex(std::string tablePath, std::string forCondition, std::string keyExpression)
    : path_(std::move(tablePath)), forText_(std::move(forCondition)),
      keyText_(std::move(keyExpression)) {
    watch_ = WatchTableWrites([this](const TableWrite& write) {
        try {
            Follow(write);
        } catch (...) {
            current_ = false;
        }
    });
}

KeyIndex::~KeyIndex() { UnwatchTableWrites(watch_); }

void KeyIndex::Update() {
    TableFile file(path_, true, false);
    if (current_ && settled_ && file.State() == state_) return;
    ReadWholeTable(file);
}

bool KeyIndex::KeyOf(std::string_view record, std::string& key) const {
    if (record[0] != kLiveFlag) return false;
    if (!condition_.Empty() && !condition_.EvaluateBool(record)) return false;
    key = key_.EvaluateText(record);
    key.resize(TrimRight(key).size());
    return true;
}

void KeyIndex::ReadWholeTable(TableFile& file) {
    const auto& fields = file.Fields();
    Expression key = Expression::Compile(keyText_, fields);
    Expression condition;
    if (!forText_.empty()) condition = Expression::CompileFilter(forText_, fields);
    if (key.Type() != ExprType::Text || key.TextLength() < 1 ||
        key.TextLength() > kMaxIndexKeyLength)
        throw Error(Format("Syntax Error in expression \"%s\"", keyText_));
    const std::size_t oldKeyLength = keyLength_;
    key_ = std::move(key);
    condition_ = std::move(condition);
    keyLength_ = key_.TextLength();
    recordLength_ = file.RecordLength();
    current_ = false;

    const std::uint32_t length = file.RecordLength();
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, (256 * 1024) / length);
    std::string block(std::size_t(perBlock) * length, ' ');
    // A writer busy while we read leaves the keys half old, half new: read
    // again, and after a few tries take what we have and read again next
    // time.
    for (int attempt = 1;; ++attempt) {
        const TableFileState before = file.State();
        file.RefreshHeader();
        const std::uint32_t count = file.RecordCount();
        std::vector<char> indexed(count, 0);
        std::string keys(std::size_t(count) * keyLength_, ' ');
        std::vector<IndexEntry> entries;
        entries.reserve(count);
        std::string key;
        for (std::uint32_t n = 1; n <= count;) {
            const std::uint32_t got =
                file.ReadRecords(n, std::min(perBlock, count - n + 1), block.data());
            for (std::uint32_t i = 0; i < got; ++i) {
                const std::size_t at = n + i - 1;
                if (!KeyOf(std::string_view(block.data() + std::size_t(i) * length, length), key))
                    continue;
                indexed[at] = 1;
                key.copy(keys.data() + at * keyLength_, key.size());
                entries.push_back({std::move(key), n + i});
            }
            n += got;
        }
        const bool quiet = before.known && file.State() == before;
        if (!quiet && attempt < 3) continue;

        std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
            return Before(a, b.key, b.record);
        });
        // Most reads find what was there (another program changed a column
        // outside the key, or the state was too fresh to trust); the entries
        // then keep their version and an index file written from them stays.
        const bool same = keyLength_ == oldKeyLength && sorted_.size() == entries.size() &&
                          std::equal(sorted_.begin(), sorted_.end(), entries.begin(),
                                     [](const IndexEntry& a, const IndexEntry& b) {
                                         return a.record == b.record && a.key == b.key;
                                     });
        if (!same || fullReads_ == 0) ++version_;
        indexed_ = std::move(indexed);
        keys_ = std::move(keys);
        sorted_ = std::move(entries);
        state_ = before;
        current_ = quiet;
        settled_ = NowNs() - std::max(before.file.modifiedNs, before.file.changedNs) >= kSettleNs;
        ++fullReads_;
        return;
    }
}

std::uint32_t KeyIndex::Find(std::string_view searchText) const {
    searchText = TrimRight(searchText);
    if (searchText.size() > keyLength_) return 0;
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), searchText,
                               [](const IndexEntry& e, std::string_view s) {
                                   return ComparePadded(e.key, s) < 0;
                               });
    return it != sorted_.end() && ComparePadded(it->key, searchText) == 0 ? it->record : 0;
}

void KeyIndex::Follow(const TableWrite& write) {
    if (!current_) return;
    // A write we cannot place might have been to our table.
    if (!write.before.known || !write.after.known) {
        current_ = false;
        return;
    }
    if (!write.before.SameFile(state_)) return;
    const std::uint32_t n = write.record;
    if (!(write.before == state_) || !write.after.SameFile(state_) || n == 0 ||
        n > indexed_.size() + 1 || write.bytes.size() != recordLength_) {
        current_ = false;
        return;
    }
    std::string key;
    const bool in = KeyOf(write.bytes, key);
    if (n == indexed_.size() + 1) {
        indexed_.push_back(0);
        keys_.append(keyLength_, ' ');
    }
    const std::size_t at = n - 1;
    char* slot = keys_.data() + at * keyLength_;
    const std::string old(TrimRight(std::string_view(slot, keyLength_)));
    if (bool(indexed_[at]) != in || (in && old != key)) {
        if (indexed_[at]) Erase(old, n);
        if (in) Insert(key, n);
        indexed_[at] = in ? 1 : 0;
        std::fill_n(slot, keyLength_, ' ');
        key.copy(slot, key.size());
        ++version_;
    }
    state_ = write.after;
}

void KeyIndex::Insert(const std::string& key, std::uint32_t record) {
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), record,
                               [&](const IndexEntry& e, std::uint32_t r) {
                                   return Before(e, key, r);
                               });
    sorted_.insert(it, IndexEntry{key, record});
}

void KeyIndex::Erase(const std::string& key, std::uint32_t record) {
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), record,
                               [&](const IndexEntry& e, std::uint32_t r) {
                                   return Before(e, key, r);
                               });
    if (it == sorted_.end() || it->record != record) {
        current_ = false;  // not where the keys say it is: trust nothing
        return;
    }
    sorted_.erase(it);
}

}  // namespace rvm::dbf
