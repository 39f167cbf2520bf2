#include "core/art123/entry_checks.h"

#include "core/records/layouts.h"
#include "core/validation/error_catalogue.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

Cp1251 Prefix(const Cp1251& text, std::size_t n) { return text.substr(0, n); }

bool IsValid(const Art123Screen& screen, CodeLookups& lookups, std::string& codes) {
    return ValidateRecord(NotificationKind::Art123, CollectArt123Values(screen), lookups, {},
                          codes);
}

}  // namespace

Art123Screen Art123ScreenOfRow(const std::vector<Cp1251>& t) {
    return {t.at(0), t.at(1), t.at(2),  t.at(3),  t.at(4),  t.at(5),  t.at(6),
            t.at(7), t.at(8), t.at(9), t.at(10), t.at(11), t.at(12), t.at(13)};
}

RecordValues CollectArt123Values(const Art123Screen& s) {
    return {"",    Prefix(s.f1, 2), Prefix(s.f2, 1), s.f3,            s.f4,
            s.f5,  s.f6,            s.f7,            s.f8,            s.f9,
            s.f10, s.f11,           s.f12,           s.f13,           s.f14};
}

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

DuplicateResult FindArt123Duplicate(std::string_view f6, const Art123Checks& checks) {
    const int found = checks.duplicates.FindPending(checks.dataDir, NotificationKind::Art123, f6);
    if (found == 0) return DuplicateResult::None;
    if (found == -1) return DuplicateResult::TagMissing;
    if (checks.editingStored && std::uint32_t(found) == checks.recNo) return DuplicateResult::None;
    return DuplicateResult::Duplicate;
}

std::string DuplicateMessage(DuplicateResult result) {
    switch (result) {
        case DuplicateResult::Duplicate: return kArt123Duplicate;
        case DuplicateResult::TagMissing: return kArt123TagMissing;
        case DuplicateResult::None: break;
    }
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
        if (!list.empty()) check.focus = ControlOfErrorCode(list.front());
        return check;
    }
    check.settlementName = checks.lookups.LookupEkatte(screen.f14);
    if (screen.f4 == screen.f5) {
        check.verdict = Art123StoreVerdict::SameEmployers;
        check.message = kArt123SameEmployers;
        check.focus = {Art123Control::F4Edit, -1};
        return check;
    }
    const DuplicateResult duplicate = FindArt123Duplicate(screen.f6, checks);
    if (duplicate != DuplicateResult::None) {
        check.verdict = Art123StoreVerdict::Duplicate;
        check.message = DuplicateMessage(duplicate);
        check.caption = kArt123InfoCaption;
        check.focus = {Art123Control::Grid, 0};
        return check;
    }
    check.stored = {
        {art123::RelationshipKind, screen.f1}, {art123::CorrectionCode, screen.f2},
        {art123::ChangeBasis, screen.f3},      {art123::PreviousEmployer, screen.f4},
        {art123::NewEmployer, screen.f5},      {art123::ChangeDate, screen.f13},
        {control::ErrFlag, "0"},               {control::ErrLine, ErrLineText(int(checks.recNo))},
    };
    return check;
}

Art123CancelCheck CheckArt123BeforeCancel(std::string_view storedF6, const Art123Checks& checks,
                                          bool editingStored) {
    if (!editingStored) return {};
    const DuplicateResult duplicate = FindArt123Duplicate(storedF6, checks);
    if (duplicate == DuplicateResult::None) return {};
    return {Art123CancelVerdict::DeleteDuplicate, DuplicateMessage(duplicate)};
}

Art123ExitVerdict CheckArt123Exit(const Art123Screen& screen, const Art123Checks& checks,
                                  bool editing) {
    if (!editing) return Art123ExitVerdict::Close;
    std::string codes;
    return IsValid(screen, checks.lookups, codes) ? Art123ExitVerdict::StoreAndClose
                                                  : Art123ExitVerdict::OfferDelete;
}

Art123UncheckedVerdict CheckArt123UncheckedRow(const Art123Screen& stored,
                                               const Art123Checks& checks) {
    return CheckArt123BeforeStore(stored, checks).verdict == Art123StoreVerdict::Store
               ? Art123UncheckedVerdict::Keep
               : Art123UncheckedVerdict::OfferDelete;
}

}  // namespace rvm
