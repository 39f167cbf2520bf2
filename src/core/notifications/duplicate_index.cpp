#include "core/dbf/duplicate_index.h"

#include <filesystem>

#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"

namespace rvm::dbf {
namespace {

struct DuplicateIndexLayout {
    const char* table;
    const char* index;
    const char* tag;
    const char* key;
    bool removeOldIndex;
};

const DuplicateIndexLayout& Layout(NotificationKind kind) {
    static const DuplicateIndexLayout art62{"UTD62_2025.dbf", "UTD62_2025.ntx", "UTD62_2025",
                                            "f1+f2+f3+f5+f12", true};
    static const DuplicateIndexLayout art123{"utd123_2025.dbf", "UTD123_2025.ntx", "utd123_2025",
                                             "f6", false};
    return kind == NotificationKind::Art62 ? art62 : art123;
}

}  // namespace

int FindPendingDuplicate(const std::string& dataDir, NotificationKind kind,
                         std::string_view searchText) {
    const DuplicateIndexLayout& layout = Layout(kind);
    const std::string indexPath = dataDir + layout.index;
    DbfTable table(ResolveFileName(dataDir + layout.table), TableAccess::Read);
    if (layout.removeOldIndex) {
        std::error_code ec;
        std::filesystem::remove(indexPath, ec);
    }
    table.CreateIndex(indexPath, layout.tag, "exported<>'1'", layout.key);
    table.ShowDeleted(false);
    table.OpenIndex(indexPath, layout.tag);
    return table.FindKey(layout.tag, searchText);
}

}  // namespace rvm::dbf
