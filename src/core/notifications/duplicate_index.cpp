#include "core/notifications/duplicate_index.h"

#include <filesystem>

#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/base/data_files.h"

namespace rvm {
namespace {

// The key of each kind and whether a stale index is removed first (an Art. 62
// index is always built anew; tags are found without regard to case).
struct DuplicateKey {
    const char* key;
    bool removeOldIndex;
};

const DuplicateKey& KeyOf(NotificationKind kind) {
    static const DuplicateKey art62{"f1+f2+f3+f5+f12", true};
    static const DuplicateKey art123{"f6", false};
    return kind == NotificationKind::Art62 ? art62 : art123;
}

}  // namespace

int FindPendingDuplicate(const std::string& dataDir, NotificationKind kind,
                         std::string_view searchText) {
    const DuplicateKey& key = KeyOf(kind);
    const std::string indexPath = dataDir + IndexFileName(kind);
    const std::string tag = ActiveTableStem(kind);
    dbf::DbfTable table(dbf::ResolveFileName(dataDir + ActiveTableName(kind)),
                        dbf::TableAccess::Read);
    if (key.removeOldIndex) {
        std::error_code ec;
        std::filesystem::remove(indexPath, ec);
    }
    table.CreateIndex(indexPath, tag, "exported<>'1'", key.key);
    table.ShowDeleted(false);
    table.OpenIndex(indexPath, tag);
    return table.FindKey(tag, searchText);
}

}  // namespace rvm
