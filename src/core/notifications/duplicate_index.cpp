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

// The pending keys of one table, and what was last written to its index
// file, so that the file is written again only when it would differ.
struct PendingIndex {
    PendingIndex(const std::string& table, const char* key) : keys(table, kPending, key) {}
    dbf::KeyIndex keys;
    bool written = false;
    std::uint64_t writtenVersion = 0;
    dbf::FileDescription writtenFile;
};

struct Indexes {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<PendingIndex>> byTable;
};

// Never destroyed, as the watchers the indexes register.
Indexes& TheIndexes() {
    static auto* indexes = new Indexes;
    return *indexes;
}

void WriteIndexFile(PendingIndex& index, const std::string& path, const DuplicateKey& key) {
    dbf::FileDescription onDisk;
    if (index.written && index.writtenVersion == index.keys.Version() &&
        dbf::DescribeFile(path, onDisk) && onDisk == index.writtenFile)
        return;
    index.written = false;
    if (key.removeOldIndex) {
        std::error_code ec;
        dbf::BeforeFileChange(dbf::FileChange::Delete);
        std::filesystem::remove(PathOf(path), ec);
    }
    dbf::IndexDefinition definition;
    definition.tagName = TextOf(PathOf(path).stem());
    definition.keyExpression = index.keys.KeyExpression();
    definition.forCondition = index.keys.ForCondition();
    definition.keyLength = index.keys.KeyLength();
    dbf::IndexFile::WriteOrdered(path, definition, index.keys.KeysByRecord(), index.keys.Order());
    index.written = dbf::DescribeFile(path, index.writtenFile);
    index.writtenVersion = index.keys.Version();
}

}  // namespace

int FindPendingDuplicate(const std::string& dataDir, NotificationKind kind,
                         std::string_view searchText) {
    const DuplicateKey& key = KeyOf(kind);
    const std::string table = dbf::ResolveFileName(dataDir + ActiveTableName(kind));
    Indexes& indexes = TheIndexes();
    std::lock_guard lock(indexes.mutex);
    auto& index = indexes.byTable[table + '\n' + key.key];
    if (!index) index = std::make_unique<PendingIndex>(table, key.key);
    index->keys.Update();
    WriteIndexFile(*index, dataDir + IndexFileName(kind), key);
    return int(index->keys.Find(searchText));
}

void ForgetPendingDuplicateIndexes() {
    Indexes& indexes = TheIndexes();
    std::lock_guard lock(indexes.mutex);
    indexes.byTable.clear();
}

}  // namespace rvm
