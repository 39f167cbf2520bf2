/*
 * Holds the decisions the Art. 62 entry window makes when a row is stored, cancelled or left, plus
 * the lookups it uses to fill boxes. Store, cancel and exit all share the duplicate search and
 * ValidateRecord over the same RecordValues and Art62Checks, each in its own order. Error codes
 * from a failed validation are turned into control names for the window to mark. The
 * earlier-person search reads the active table directly to prefill names for a personal number.
 */
#include "core/art62/entry_checks.h"

#include <algorithm>

#include "core/art62/entry_rules.h"
#include "core/base/data_files.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/records/layouts.h"
#include "core/text/trim.h"
#include "core/validation/error_catalogue.h"

namespace rvm {

bool IsPendingDuplicate(const RecordValues& values, const Art62Checks& checks) {
    // Any result of 0 or below counts as no duplicate. A match is also ignored when it is the
    // record being edited, so re-storing an unchanged row does not flag itself.
    const int found = checks.duplicates.FindPending(checks.dataDir, NotificationKind::Art62,
                                                    DuplicateSearchText(values));
    // -1: no such tag, which counts as no duplicate.
    return found > 0 && std::uint32_t(found) != checks.recNo;
}

// For example, a code whose catalogue entry is a DBEdit with control 12 gives "DBEdit12". Entries
// of any other control kind are skipped. A name appears once even when several codes point at it,
// and first-seen order is kept.
std::vector<std::string> ControlsOfErrorCodes(std::string_view codes) {
    std::vector<std::string> names;
    for (int code : ParseErrorCodes(codes)) {
        const ErrorEntry& e = ErrorCatalogue(code);
        std::string family;
        switch (e.kind) {
            case kControlDbEdit: family = "DBEdit"; break;
            case kControlDbComboBox: family = "DBComboBox"; break;
            case kControlComboBox: family = "ComboBox"; break;
            case kControlEdit: family = "Edit"; break;
            default: continue;
        }
        std::string name = family + std::to_string(e.control);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

// Checks run in a fixed order and the first failure wins: wrong year, then missing or invalid
// fields, then a pending duplicate. A default StoreCheck means the row may be stored.
StoreCheck CheckBeforeStore(const RecordValues& values, const Art62Checks& checks) {
    // The store stops at the first wrong year.
    if (!BadYearFields(values, checks.currentYear).empty())
        return {StoreVerdict::BadYear, kArt62BadYearCaption, kArt62BadYear, {}};
    std::string codes;
    if (!ValidateRecord(NotificationKind::Art62, values, checks.lookups, {}, codes))
        return {StoreVerdict::Incomplete, kArt62RequiredCaption, RequiredFieldsText(codes),
                ControlsOfErrorCodes(codes)};
    if (IsPendingDuplicate(values, checks))
        return {StoreVerdict::Duplicate, kArt62DuplicateCaption, kArt62Duplicate, {}};
    return {};
}

CancelCheck CheckBeforeCancel(const RecordValues& values, const Art62Checks& checks,
                              bool writtenUnchecked) {
    // A row the window has not written without checks needs nothing here.
    if (!writtenUnchecked) return {};
    if (IsPendingDuplicate(values, checks)) return {CancelVerdict::OfferDeleteDuplicate, 0};
    CancelCheck check;
    check.badYears = int(BadYearFields(values, checks.currentYear).size());
    std::string codes;
    // A wrong year alone is enough to offer deletion, even when validation would pass. The count
    // is kept so the window can report it.
    if (check.badYears > 0 ||
        !ValidateRecord(NotificationKind::Art62, values, checks.lookups, {}, codes))
        check.verdict = CancelVerdict::OfferDeleteIncomplete;
    return check;
}

ExitVerdict CheckExit(const RecordValues& values, const Art62Checks& checks, bool editing) {
    // Leaving while not editing closes at once. Otherwise a duplicate is reported before validity
    // is looked at.
    if (!editing) return ExitVerdict::Close;
    if (IsPendingDuplicate(values, checks)) return ExitVerdict::Duplicate;
    std::string codes;
    return ValidateRecord(NotificationKind::Art62, values, checks.lookups, {}, codes)
               ? ExitVerdict::StoreAndClose
               : ExitVerdict::OfferDelete;
}

CodeName LookupCodeName(CodeBox box, std::string_view code, CodeLookups& lookups) {
    // An empty code yields an empty name and no warning. An unknown code yields an empty name plus
    // the box's warning.
    if (code.empty()) return {};
    CodeName result;
    switch (box) {
        case CodeBox::Occupation:
            result.name = lookups.LookupNkpd(code);
            if (result.name.empty()) result.warning = "Невалиден код по НКПД ...    ";
            break;
        case CodeBox::Activity:
            result.name = lookups.LookupKid(code);
            if (result.name.empty()) result.warning = "Невалиден код по КИД ...    ";
            break;
        case CodeBox::Settlement:
            result.name = lookups.LookupEkatte(code);
            if (result.name.empty()) result.warning = "Невалиден код по ЕКАТТЕ ...    ";
            break;
    }
    // NameForBox is applied to every result, including an empty one.
    result.name = NameForBox(result.name);
    return result;
}

std::optional<EarlierPerson> FindLatestPerson(const std::string& dataDir,
                                              std::string_view personalNumber,
                                              std::uint32_t ownRecNo) {
    const std::string_view wanted = Trim(personalNumber);
    dbf::DbfTable table(dbf::ResolveFileName(dataDir + ActiveTableName(NotificationKind::Art62)),
                        dbf::TableAccess::Read);
    table.ShowDeleted(false);
    const int idField = table.FieldNumber(art62::EmployeeId);
    // Scans from the last record backwards, so the first match is the latest entry for that
    // number. The RecNo() != 0 test stops the loop on an empty table. Deleted records are hidden,
    // and the caller's own record is passed over.
    for (table.GotoBottom(); table.RecNo() != 0 && !table.Bof(); table.Prior()) {
        if (table.RecNo() == ownRecNo || table.GetFieldString(idField) != wanted) continue;
        EarlierPerson person{table.GetFieldString(art62::FirstName),
                             table.GetFieldString(art62::MiddleName),
                             table.GetFieldString(art62::FamilyName), {}};
        const Cp1251 kind = table.GetFieldString(art62::EmployeeIdKind);
        // Only the kinds "0" and "2" are carried over; any other value leaves idKind empty.
        if (kind == "0" || kind == "2") person.idKind = kind;
        return person;
    }
    return std::nullopt;
}

ColumnValues NamesOfEarlierPerson(const std::string& dataDir, std::string_view personalNumber,
                                  bool namesTyped, std::uint32_t ownRecNo) {
    // Nothing is prefilled once names have been typed, so typed names are never overwritten.
    // EmployeeIdKind is added only when the earlier row had a valid kind.
    if (namesTyped) return {};
    const std::optional<EarlierPerson> person = FindLatestPerson(dataDir, personalNumber, ownRecNo);
    if (!person) return {};
    ColumnValues values{{art62::FirstName, person->firstName},
                        {art62::MiddleName, person->middleName},
                        {art62::FamilyName, person->familyName}};
    if (!person->idKind.empty()) values.emplace_back(art62::EmployeeIdKind, person->idKind);
    return values;
}

}  // namespace rvm
