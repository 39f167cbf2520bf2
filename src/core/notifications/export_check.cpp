/*
 * Gathers the refusals for one export. Check runs ValidateRecord through the remembering lookups
 * and compares the row's duplicate key with those of earlier rows, joining every message into one
 * reason per row. ThrowIfRefused, called once every row has been checked, turns the gathered rows
 * into a single RowsRefused whose text gives each row its own line.
 */
#include "core/notifications/export_check.h"

#include "core/validation/error_catalogue.h"

namespace rvm {
namespace {

std::string RefusalText(const std::vector<RefusedRow>& rows) {
    std::string text = rows.size() == 1
                           ? "Файлът за ЗЕФ не е създаден: един РВМ не е преминал проверката:\n"
                           : "Файлът за ЗЕФ не е създаден: " + std::to_string(rows.size()) +
                                 " РВМ не са преминали проверката:\n";
    for (const RefusedRow& row : rows) text += RefusedRowLine(row) + "\n";
    text += "Поправете или изтрийте тези РВМ и създайте файла отново.";
    return text;
}

}  // namespace

std::string RefusedRowLine(const RefusedRow& row) {
    return "Ред " + std::to_string(row.recNo) + ", ЕГН " + Cp1251ToUtf8(row.personalNumber) +
           ": " + row.reason;
}

RowsRefused::RowsRefused(std::vector<RefusedRow> rows)
    : ExportFailed(RefusalText(rows), false), rows_(std::move(rows)) {}

void ExportRowCheck::Check(std::uint32_t recNo, const RecordValues& values,
                           const Cp1251& personalNumber, const Cp1251& duplicateKey) {
    std::string codes;
    std::string reason;
    if (!ValidateRecord(kind_, values, lookups_, {}, codes)) {
        // Messages join in the order ParseErrorCodes returns the codes, separated by "; ".
        for (int code : ParseErrorCodes(codes)) {
            if (!reason.empty()) reason += "; ";
            reason += ErrorCatalogue(code).message;
        }
    }
    // try_emplace keeps the first row's number for a key. If rows 4 and 9 share a key, row 9 is
    // refused as duplicating row 4, and row 4 passes unless its own check fails.
    const auto [first, added] = firstWithKey_.try_emplace(duplicateKey, recNo);
    if (!added) {
        if (!reason.empty()) reason += "; ";
        reason += (kind_ == NotificationKind::Art62 ? "дублира РВМ на ред "
                                                    : "дублира ЕГН от ред ") +
                  std::to_string(first->second);
    }
    if (!reason.empty()) refused_.push_back({recNo, personalNumber, std::move(reason)});
}

void ExportRowCheck::ThrowIfRefused() const {
    if (!refused_.empty()) throw RowsRefused(refused_);
}

}  // namespace rvm
