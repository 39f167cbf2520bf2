#include "core/dbf/key_index.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "core/dbf/table_file.h"
#include "core/error.h"
#include "core/text/trim.h"

namespace rvm::dbf {
namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

// Times without a fraction of a second come from a file system that keeps
// whole seconds or two.
bool WholeSeconds(const TableFileState& state) {
    return state.file.modifiedNs % kSecondNs == 0 && state.file.changedNs % kSecondNs == 0;
}

// True when a state taken now can be trusted to change with the next write:
// the file's last recorded change is at least one tick of its clock ago; a
// state taken sooner may miss a second change in the same tick.
bool Settled(const TableFileState& state, std::int64_t nowNs, const KeyIndexOptions& options) {
    const std::chrono::nanoseconds tick =
        WholeSeconds(state) ? options.wholeSecondsSettle : options.settle;
    return nowNs - std::max(state.file.modifiedNs, state.file.changedNs) >= tick.count();
}

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

KeyIndex::KeyIndex(std::string tablePath, std::string forCondition, std::string keyExpression,
                   KeyIndexOptions options)
    : path_(std::move(tablePath)), options_(options), forText_(std::move(forCondition)),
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
    key_.EvaluateTextTo(record, key);
    key.resize(TrimRight(key).size());
    return true;
}

std::string_view KeyIndex::KeyAt(std::uint32_t record) const {
    return std::string_view(keys_.data() + std::size_t(record - 1) * keyLength_, keyLength_);
}

bool KeyIndex::Before(std::uint32_t a, std::uint32_t b) const {
    const int c = std::memcmp(keys_.data() + std::size_t(a - 1) * keyLength_,
                              keys_.data() + std::size_t(b - 1) * keyLength_, keyLength_);
    return c != 0 ? c < 0 : a < b;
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
        std::vector<std::uint32_t> order;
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
                order.push_back(n + i);
            }
            n += got;
        }
        const bool quiet = before.known && file.State() == before;
        if (!quiet && attempt < 3) continue;

        const auto inOrder = [&keys, this](std::uint32_t a, std::uint32_t b) {
            const int c = std::memcmp(keys.data() + std::size_t(a - 1) * keyLength_,
                                      keys.data() + std::size_t(b - 1) * keyLength_, keyLength_);
            return c != 0 ? c < 0 : a < b;
        };
        // Rows are often entered in key order; checking is much cheaper than
        // sorting again.
        if (!std::is_sorted(order.begin(), order.end(), inOrder))
            std::sort(order.begin(), order.end(), inOrder);
        // Most reads find what was there (another program changed a column
        // outside the key, or the state was too fresh to trust); the keys
        // then keep their version and an index file written from them stays.
        const bool same = keyLength_ == oldKeyLength && sorted_ == order &&
                          std::all_of(order.begin(), order.end(), [&](std::uint32_t r) {
                              const std::size_t at = std::size_t(r - 1) * keyLength_;
                              return std::memcmp(keys_.data() + at, keys.data() + at,
                                                 keyLength_) == 0;
                          });
        keys_ = std::move(keys);
        if (!same || fullReads_ == 0) ++version_;
        indexed_ = std::move(indexed);
        sorted_ = std::move(order);
        state_ = before;
        current_ = quiet;
        settled_ = Settled(before, NowNs(), options_);
        ++fullReads_;
        return;
    }
}

std::uint32_t KeyIndex::Find(std::string_view searchText) const {
    searchText = TrimRight(searchText);
    if (searchText.size() > keyLength_) return 0;
    // Keys are kept padded with blanks, so bytes compare as the index file's.
    std::string padded(searchText);
    padded.resize(keyLength_, ' ');
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), padded,
                               [this](std::uint32_t r, const std::string& s) {
                                   return KeyAt(r) < std::string_view(s);
                               });
    return it != sorted_.end() && KeyAt(*it) == std::string_view(padded) ? *it : 0;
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
    std::string padded = key;
    padded.resize(keyLength_, ' ');
    if (bool(indexed_[at]) != in || (in && std::string_view(slot, keyLength_) != padded)) {
        if (indexed_[at]) Erase(n);
        padded.copy(slot, keyLength_);
        if (in) Insert(n);
        indexed_[at] = in ? 1 : 0;
        ++version_;
    }
    state_ = write.after;
    // On a clock of whole seconds another program's write in the same
    // second would leave this state as it is: read again next time.
    if (WholeSeconds(write.after)) settled_ = false;
}

void KeyIndex::Insert(std::uint32_t record) {
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), record,
                               [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
    sorted_.insert(it, record);
}

void KeyIndex::Erase(std::uint32_t record) {
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), record,
                               [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
    if (it == sorted_.end() || *it != record) {
        current_ = false;  // not where the keys say it is: trust nothing
        return;
    }
    sorted_.erase(it);
}

}  // namespace rvm::dbf
