#include "core/notifications/duplicate_index.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/base/data_files.h"
#include "core/dbf/index_file.h"
#include "core/dbf/key_index.h"
#include "core/dbf/os_file.h"
#include "core/dbf/system.h"
#include "core/file_path.h"

namespace rvm {
namespace {

// The key of each kind and whether a stale index file is removed before a
// new one is written (an Art. 62 index is always written anew; tags are
// found without regard to case).
struct DuplicateKey {
    const char* key;
    bool removeOldIndex;
};

const DuplicateKey& KeyOf(NotificationKind kind) {
    static const DuplicateKey art62{"f1+f2+f3+f5+f12", true};
    static const DuplicateKey art123{"f6", false};
    return kind == NotificationKind::Art62 ? art62 : art123;
}

constexpr const char* kPending = "exported<>'1'";

}  // namespace

// The pending keys of one table, and what was last written to its index
// file, so that the file is written again only when it would differ.
struct DuplicateIndex::PendingIndex {
    PendingIndex(const std::string& table, const char* key) : keys(table, kPending, key) {}
    void WriteIndexFile(const std::string& path, bool removeOldIndex);

    dbf::KeyIndex keys;
    bool written = false;
    std::uint64_t writtenVersion = 0;
    dbf::FileDescription writtenFile;
};

void DuplicateIndex::PendingIndex::WriteIndexFile(const std::string& path, bool removeOldIndex) {
    dbf::FileDescription onDisk;
    if (written && writtenVersion == keys.Version() && dbf::DescribeFile(path, onDisk) &&
        onDisk == writtenFile)
        return;
    written = false;
    if (removeOldIndex) {
        std::error_code ec;
        dbf::BeforeFileChange(dbf::FileChange::Delete);
        std::filesystem::remove(PathOf(path), ec);
    }
    dbf::IndexDefinition definition;
    definition.tagName = TextOf(PathOf(path).stem());
    definition.keyExpression = keys.KeyExpression();
    definition.forCondition = keys.ForCondition();
    definition.keyLength = keys.KeyLength();
    dbf::IndexFile::WriteOrdered(path, definition, keys.KeysByRecord(), keys.Order());
    written = dbf::DescribeFile(path, writtenFile);
    writtenVersion = keys.Version();
}

DuplicateIndex::DuplicateIndex() = default;
DuplicateIndex::~DuplicateIndex() = default;

int DuplicateIndex::FindPending(const std::string& dataDir, NotificationKind kind,
                                std::string_view searchText) {
    const DuplicateKey& key = KeyOf(kind);
    const std::string table = dbf::ResolveFileName(dataDir + ActiveTableName(kind));
    std::lock_guard lock(mutex_);
    auto& index = byTable_[table + '\n' + key.key];
    if (!index) index = std::make_unique<PendingIndex>(table, key.key);
    index->keys.Update();
    index->WriteIndexFile(dataDir + IndexFileName(kind), key.removeOldIndex);
    return int(index->keys.Find(searchText));
}

void DuplicateIndex::Forget() {
    std::lock_guard lock(mutex_);
    byTable_.clear();
}

}  // namespace rvm
