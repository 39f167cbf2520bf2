#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/notifications/export_outcome.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"
#include "core/validation/record_validator.h"
#include "core/validation/remembering_lookups.h"

// The check of the rows an export is about to write. The windows check a
// record before they store it, but a row can reach the table unchecked: a
// record left half-filled by a window, or a row written by another program.
// Before an export takes its file number, every row it would write is
// checked again as the window checks a record before storing it (the record
// check and the duplicate control among the rows of the file); one that
// fails stops the export with nothing changed.

namespace rvm {

// A row the export will not write.
struct RefusedRow {
    std::uint32_t recNo = 0;
    Cp1251 personalNumber;  // as the row holds it
    std::string reason;     // UTF-8: the record check's messages, or the duplicate
};

// "Ред 5, ЕГН 7501020018: " + the reason; UTF-8, one line.
std::string RefusedRowLine(const RefusedRow& row);

// The export stopped before it took a file number or wrote anything: the
// rows named fail the check. Its message names every row, one line each.
class RowsRefused : public ExportFailed {
public:
    explicit RowsRefused(std::vector<RefusedRow> rows);
    const std::vector<RefusedRow>& Rows() const { return rows_; }

private:
    std::vector<RefusedRow> rows_;
};

// Collects the verdicts on the rows of one export, in table order.
class ExportRowCheck {
public:
    ExportRowCheck(NotificationKind kind, CodeLookups& lookups) : kind_(kind), lookups_(lookups) {}
    ExportRowCheck(const ExportRowCheck&) = delete;
    ExportRowCheck& operator=(const ExportRowCheck&) = delete;

    // `values` as the window would check the row; `duplicateKey` what its
    // duplicate control compares (a later row with the key of an earlier one
    // is the duplicate, as in the window).
    void Check(std::uint32_t recNo, const RecordValues& values, const Cp1251& personalNumber,
               const Cp1251& duplicateKey);

    // Throws RowsRefused when a row failed.
    void ThrowIfRefused() const;

private:
    NotificationKind kind_;
    RememberingLookups lookups_;
    std::unordered_map<Cp1251, std::uint32_t> firstWithKey_;
    std::vector<RefusedRow> refused_;
};

}  // namespace rvm
