/*
 * Builds the names of the data-folder tables, their index and their backups from the notification
 * kind and, for an employer that is not the active one, from its identifier and the kind of
 * identifier. Each name built from an identifier first goes through RequireDigitsForFileName,
 * which throws an Error before any name exists unless both parts hold only the digits 0 to 9.
 */
#include "core/base/data_files.h"

#include "core/error.h"
#include "core/text/cp1251.h"

namespace rvm {
namespace {

// Any kind other than Art62 yields "123", so every non-Art62 kind shares the 123 names.
const char* Number(NotificationKind kind) { return kind == NotificationKind::Art62 ? "62" : "123"; }

// An empty text counts as digits only, so an empty `onoFlag` passes; for example ono "831234567"
// with flag "" gives the stem "831234567__62_2025".
bool DigitsOnly(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void RequireDigitsForFileName(const std::string& ono, const std::string& onoFlag) {
    if (DigitsOnly(ono) && DigitsOnly(onoFlag)) return;
    // The part naming the kind is added only when `onoFlag` is non-empty, and both texts are
    // turned from CP1251 into UTF-8 for the message.
    const std::string kind = onoFlag.empty() ? "" : " (инд. \"" + Cp1251ToUtf8(onoFlag) + "\")";
    throw Error("Булстат/ЕГН/ЛНЧ \"" + Cp1251ToUtf8(ono) + "\"" + kind +
                " съдържа знаци, които не са цифри, и от него не може да се образува име на "
                "файл с данни на работодател. Поправете го в qm.ini или в firms.dbf.");
}

std::string ActiveTableName(NotificationKind kind) {
    return kind == NotificationKind::Art62 ? Art62TableName : Art123TableName;
}

std::string ActiveTableStem(NotificationKind kind) {
    return std::string("UTD") + Number(kind) + "_2025";
}

std::string IndexFileName(NotificationKind kind) { return ActiveTableStem(kind) + ".ntx"; }

std::string ParkedTableStem(NotificationKind kind, const std::string& ono,
                            const std::string& onoFlag) {
    RequireDigitsForFileName(ono, onoFlag);
    return ono + "_" + onoFlag + "_" + Number(kind) + "_2025";
}

std::string ParkedArt62TableName(const std::string& ono, const std::string& onoFlag) {
    return ParkedTableStem(NotificationKind::Art62, ono, onoFlag) + ".dbf";
}

std::string ParkedArt123TableName(const std::string& ono, const std::string& onoFlag) {
    return ParkedTableStem(NotificationKind::Art123, ono, onoFlag) + ".dbf";
}

// The 2017 names write "62" and "123" out with an upper-case ".DBF" rather than going through
// ParkedTableStem, but they make the same digits check first.
std::string ParkedArt62OldTableName(const std::string& ono, const std::string& onoFlag) {
    RequireDigitsForFileName(ono, onoFlag);
    return ono + "_" + onoFlag + "_62_2017.DBF";
}

std::string ParkedArt123OldTableName(const std::string& ono, const std::string& onoFlag) {
    RequireDigitsForFileName(ono, onoFlag);
    return ono + "_" + onoFlag + "_123_2017.DBF";
}

std::string MigrationBackupStem(NotificationKind kind, const std::string& partA,
                                const std::string& partB) {
    RequireDigitsForFileName(partA, partB);
    return partA + "_" + partB + "_" + Number(kind) + "_2017";
}

}  // namespace rvm
