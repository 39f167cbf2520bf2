/*
 * Turns an Art. 123 screen or table row into the validator's values and decides the verdicts for
 * storing, cancelling, leaving and unchecked rows. CheckArt123BeforeStore runs in a fixed order:
 * validation, settlement lookup, same-employer test, then duplicate search. The first failure
 * returns its verdict with message, caption and focus. The exit check reuses the validation alone,
 * the unchecked-row check the whole store check. A validator error code is turned into a control
 * of the window through the error catalogue.
 */
#include "core/art123/entry_checks.h"

#include "core/records/layouts.h"
#include "core/validation/error_catalogue.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

// substr clamps the length, so "1" cut to 2 stays "1" and an empty text stays empty; position 0
// never throws.
Cp1251 Prefix(const Cp1251& text, std::size_t n) { return text.substr(0, n); }

// No extra values are passed; `codes` receives the failing error codes as text for the caller to
// parse.
bool IsValid(const Art123Screen& screen, CodeLookups& lookups, std::string& codes) {
    return ValidateRecord(NotificationKind::Art123, CollectArt123Values(screen), lookups, {},
                          codes);
}

}  // namespace

// The header takes F5 from index 4 and F13 from index 5, following kArt123ScreenColumns, not the
// member order of Art123Header; at() throws std::out_of_range when fewer than 14 texts are given.
Art123Screen Art123ScreenOfRow(const std::vector<Cp1251>& t) {
    // In the order of kArt123ScreenColumns.
    return {.header = {.relationshipKind = t.at(0),
                       .correctionCode = t.at(1),
                       .changeBasis = t.at(2),
                       .previousEmployer = t.at(3),
                       .changeDate = t.at(5),
                       .newEmployer = t.at(4)},
            .personId = t.at(6),
            .personIdKind = t.at(7),
            .firstName = t.at(8),
            .middleName = t.at(9),
            .familyName = t.at(10),
            .contractDate = t.at(11),
            .basisCode = t.at(12),
            .settlementCode = t.at(13)};
}

// The first value is empty, and the change date (F13) sits at index 13, after the person fields
// and before the settlement code; for example relationshipKind "01x" is passed as "01".
RecordValues CollectArt123Values(const Art123Screen& s) {
    const Art123Header& h = s.header;
    return {"",
            Prefix(h.relationshipKind, 2),
            Prefix(h.correctionCode, 1),
            h.changeBasis,
            h.previousEmployer,
            h.newEmployer,
            s.personId,
            s.personIdKind,
            s.firstName,
            s.middleName,
            s.familyName,
            s.contractDate,
            s.basisCode,
            h.changeDate,
            s.settlementCode};
}

// Edits and combos map only for the numbers listed, and grid codes up to 9 select that grid
// column; any other kind or number gives the default focus, control None.
Art123Focus ControlOfErrorCode(int code) {
    const ErrorEntry& e = ErrorCatalogue(code);
    switch (e.kind) {
        case kControlDbEdit:
            if (e.control == 1) return {Art123Control::F4Edit, -1};
            if (e.control == 3) return {Art123Control::F13Edit, -1};
            break;
        case kControlDbComboBox:
            if (e.control == 1) return {Art123Control::F2Combo, -1};
            if (e.control == 2) return {Art123Control::F3Combo, -1};
            if (e.control == 3) return {Art123Control::F1Combo, -1};
            break;
        case kControlGrid:
            if (e.control <= 9) return {Art123Control::Grid, int(e.control)};
            break;
        default: break;
    }
    return {};
}

DuplicateResult FindArt123Duplicate(std::string_view personId, const Art123Checks& checks) {
    const int found =
        checks.duplicates.FindPending(checks.dataDir, NotificationKind::Art123, personId);
    if (found == 0) return DuplicateResult::None;
    if (found == -1) return DuplicateResult::TagMissing;
    // A match on the row's own number counts only while a new row is inserted; while a stored row
    // is edited it is the row itself.
    if (checks.editingStored && std::uint32_t(found) == checks.recNo) return DuplicateResult::None;
    return DuplicateResult::Duplicate;
}

std::string DuplicateMessage(DuplicateResult result) {
    switch (result) {
        case DuplicateResult::Duplicate: return kArt123Duplicate;
        case DuplicateResult::TagMissing: return kArt123TagMissing;
        case DuplicateResult::None: break;
    }
    // None gives an empty text.
    return {};
}

Art123StoreCheck CheckArt123BeforeStore(const Art123Screen& screen, const Art123Checks& checks) {
    Art123StoreCheck check;
    std::string codes;
    if (!IsValid(screen, checks.lookups, codes)) {
        check.verdict = Art123StoreVerdict::Incomplete;
        check.message = RequiredFieldsText(codes);
        check.caption = kArt123RequiredCaption;
        const std::vector<int> list = ParseErrorCodes(codes);
        // Focus follows only the first parsed code; when no code parses, the focus stays None.
        if (!list.empty()) check.focus = ControlOfErrorCode(list.front());
        return check;
    }
    // Reached only with valid values; the lookup may throw when the classifier database cannot be
    // read.
    check.settlementName = checks.lookups.LookupEkatte(screen.settlementCode);
    const Art123Header& header = screen.header;
    // The two identifiers are compared as exact texts, so "123" and "0123" count as different.
    if (header.previousEmployer == header.newEmployer) {
        check.verdict = Art123StoreVerdict::SameEmployers;
        check.message = kArt123SameEmployers;
        check.focus = {Art123Control::F4Edit, -1};
        return check;
    }
    const DuplicateResult duplicate = FindArt123Duplicate(screen.personId, checks);
    if (duplicate != DuplicateResult::None) {
        check.verdict = Art123StoreVerdict::Duplicate;
        check.message = DuplicateMessage(duplicate);
        check.caption = kArt123InfoCaption;
        // Grid column 0 is F6, the personal number.
        check.focus = {Art123Control::Grid, 0};
        return check;
    }
    // F14A is not among the stored values; the caller takes it from settlementName.
    check.stored = {
        {art123::RelationshipKind, header.relationshipKind},
        {art123::CorrectionCode, header.correctionCode},
        {art123::ChangeBasis, header.changeBasis},
        {art123::PreviousEmployer, header.previousEmployer},
        {art123::NewEmployer, header.newEmployer},
        {art123::ChangeDate, header.changeDate},
        {control::ErrFlag, "0"},
        {control::ErrLine, ErrLineText(int(checks.recNo))},
    };
    return check;
}

Art123CancelCheck CheckArt123BeforeCancel(std::string_view storedPersonId,
                                          const Art123Checks& checks, bool editingStored) {
    // Cancelling an insertion never deletes; only a stored row can be a duplicate here.
    if (!editingStored) return {};
    const DuplicateResult duplicate = FindArt123Duplicate(storedPersonId, checks);
    if (duplicate == DuplicateResult::None) return {};
    return {Art123CancelVerdict::DeleteDuplicate, DuplicateMessage(duplicate)};
}

Art123ExitVerdict CheckArt123Exit(const Art123Screen& screen, const Art123Checks& checks,
                                  bool editing) {
    // Without an edit in progress nothing is validated.
    if (!editing) return Art123ExitVerdict::Close;
    std::string codes;
    return IsValid(screen, checks.lookups, codes) ? Art123ExitVerdict::StoreAndClose
                                                  : Art123ExitVerdict::OfferDelete;
}

Art123UncheckedVerdict CheckArt123UncheckedRow(const Art123Screen& stored,
                                               const Art123Checks& checks) {
    // Every store check decides, including the same-employer and duplicate tests, so any verdict
    // but Store offers deletion; it throws as the store check does.
    return CheckArt123BeforeStore(stored, checks).verdict == Art123StoreVerdict::Store
               ? Art123UncheckedVerdict::Keep
               : Art123UncheckedVerdict::OfferDelete;
}

}  // namespace rvm
