#include "core/base/data_files.h"

namespace rvm {
namespace {

const char* Number(NotificationKind kind) { return kind == NotificationKind::Art62 ? "62" : "123"; }

}  // namespace

std::string ActiveTableName(NotificationKind kind) {
    return kind == NotificationKind::Art62 ? Art62TableName : Art123TableName;
}

std::string ActiveTableStem(NotificationKind kind) {
    return std::string("UTD") + Number(kind) + "_2025";
}

std::string IndexFileName(NotificationKind kind) { return ActiveTableStem(kind) + ".ntx"; }

std::string ParkedTableStem(NotificationKind kind, const std::string& ono,
                            const std::string& onoFlag) {
    return ono + "_" + onoFlag + "_" + Number(kind) + "_2025";
}

std::string ParkedArt62TableName(const std::string& ono, const std::string& onoFlag) {
    return ParkedTableStem(NotificationKind::Art62, ono, onoFlag) + ".dbf";
}

std::string ParkedArt123TableName(const std::string& ono, const std::string& onoFlag) {
    return ParkedTableStem(NotificationKind::Art123, ono, onoFlag) + ".dbf";
}

std::string ParkedArt62OldTableName(const std::string& ono, const std::string& onoFlag) {
    return ono + "_" + onoFlag + "_62_2017.DBF";
}

std::string ParkedArt123OldTableName(const std::string& ono, const std::string& onoFlag) {
    return ono + "_" + onoFlag + "_123_2017.DBF";
}

std::string MigrationBackupStem(NotificationKind kind, const std::string& partA,
                                const std::string& partB) {
    return partA + "_" + partB + "_" + Number(kind) + "_2017";
}

}  // namespace rvm
