#include "core/validation/record_validator.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/validation/required_mask.h"
#include "core/validation/value_checks.h"

namespace rvm {

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The error list under construction; every code is followed by ",", and the
// last one is cut when validation ends.
class CodeList {
public:
    void Add(int code) {
        text_ += std::to_string(code);
        text_ += ',';
    }
    std::string Finish() {
        if (!text_.empty() && text_.back() == ',') text_.pop_back();
        return std::move(text_);
    }

private:
    std::string text_;
};

class Values {
public:
    explicit Values(const RecordValues& values) : values_(values) {}
    std::string_view operator[](std::size_t index) const {
        return index < values_.size() ? std::string_view(values_[index]) : std::string_view();
    }
    bool Filled(std::size_t index) const { return !(*this)[index].empty(); }

private:
    const RecordValues& values_;
};

// A date as yyyymmdd for ordering. Dates arrive as dd.mm.yyyy, where this is
// the number the fixed character positions spell; a value that does not split
// into three numbers has no place in the order and is compared with nothing.
std::optional<std::int64_t> DateKey(std::string_view text) {
    auto parts = SplitDate(text);
    if (!parts) return std::nullopt;
    return std::int64_t{parts->year} * 10000 + std::int64_t{parts->month} * 100 + parts->day;
}

bool IsBefore(std::string_view a, std::string_view b) {
    auto ka = DateKey(a), kb = DateKey(b);
    return ka && kb && *ka < *kb;
}

bool IsNotAfter(std::string_view a, std::string_view b) {
    auto ka = DateKey(a), kb = DateKey(b);
    return ka && kb && *ka <= *kb;
}

bool IsDigits(std::string_view text, std::size_t length) {
    return text.size() == length && !HasNonDigit(text);
}

bool IsWholeNumberAbove(std::string_view text, std::int32_t min) {
    return !HasNonDigit(text) && !IsOutOfRange(text, min + 1, kIntMax);
}

// Field 12, the contract basis: the windows and the pickers write it with one,
// two or three characters ("1", "01", "001"); the column holds three.
bool IsBadContractBasis(std::string_view text) {
    return text.empty() || text.size() > 3 || HasNonDigit(text) || IsOutOfRange(text, 1, 21);
}

bool IsBadName(std::string_view text) { return text.size() > 200 || !IsValidNameText(text); }

// One part of a length of service (YYMMDD with missing leading zeros), taken
// by character position. Such a value is not always digits (a file can carry
// anything); a part that is not a number counts as too large, so the value is
// reported rather than passed.
bool PartAbove(std::string_view value, std::size_t firstChar, std::size_t count, int limit) {
    auto number = ParseInteger(value.substr(firstChar - 1, count));
    return !number || *number > limit;
}

void CheckServiceLengthParts(std::string_view value, int monthsCode, int daysCode, CodeList& codes) {
    switch (value.size()) {
        case 5:
            if (PartAbove(value, 2, 2, 11)) codes.Add(monthsCode);
            if (PartAbove(value, 4, 2, 30)) codes.Add(daysCode);
            break;
        case 4:
            if (PartAbove(value, 1, 2, 11)) codes.Add(monthsCode);
            if (PartAbove(value, 3, 2, 30)) codes.Add(daysCode);
            break;
        case 3:
            if (PartAbove(value, 2, 2, 30)) codes.Add(daysCode);
            break;
        case 2:
            if (PartAbove(value, 1, 2, 30)) codes.Add(daysCode);
            break;
        default:
            break;
    }
}

void CheckSixCharacterServiceLength(std::string_view value, int monthsCode, int daysCode,
                                    CodeList& codes) {
    if (value.size() != 6) return;
    if (PartAbove(value, 3, 2, 11)) codes.Add(monthsCode);
    if (PartAbove(value, 5, 2, 30)) codes.Add(daysCode);
}

bool IsKindOfRelationship(std::string_view v) { return v == "01" || v == "02"; }

bool IsBadSingleDigit(std::string_view v, std::int32_t min, std::int32_t max) {
    return v.size() != 1 || HasNonDigit(v) || IsOutOfRange(v, min, max);
}

std::string ValidateArt62(const Values& v, CodeLookups& lookups, const ValidationContext& context) {
    CodeList codes;

    // Stop rules: without these four selectors nothing else can be judged.
    if (!IsKindOfRelationship(v[1])) return "77";
    if (IsBadSingleDigit(v[2], 0, 2)) return "1";
    if (IsBadSingleDigit(v[3], 0, 3)) return "2";
    if (IsBadContractBasis(v[12])) return "11";
    const int basis = *ParseInteger(v[12]);
    const int kind = *ParseInteger(v[1]);
    const int correction = v[2][0] - '0';
    const int documentType = v[3][0] - '0';
    if (documentType == 1 && basis > 17) return "75";

    auto maskFails = [&](std::size_t index, int position) {
        return MaskViolation(v[index], position, basis, kind, correction, documentType);
    };
    // A failed mask test reports `whenEmpty` or `whenFilled`; returns whether
    // the test passed.
    auto maskPasses = [&](std::size_t index, int position, int whenEmpty, int whenFilled) {
        if (!maskFails(index, position)) return true;
        codes.Add(v.Filled(index) ? whenFilled : whenEmpty);
        return false;
    };
    auto checkDate = [&](std::size_t index, int invalidCode) {
        if (IsValidDate(v[index])) return true;
        codes.Add(invalidCode);
        return false;
    };

    // Field 5, personal number, and field 6, its kind.
    if (maskPasses(5, 2, 36, 36) && v.Filled(5)) {
        if (v[6] == "0" && !IsValidEgn(v[5])) codes.Add(5);
        if (v[5].size() != 10) codes.Add(5);
    }
    if (maskPasses(6, 3, 37, 37) && v.Filled(6) && v[6] != "0" && v[6] != "2") codes.Add(7);

    // Fields 7, 8, 9: names. The family name is required only for a person
    // with an ЕГН.
    if (maskPasses(7, 4, 38, 38) && v.Filled(7) && IsBadName(v[7])) codes.Add(8);
    if (maskPasses(8, 5, 39, 39) && v.Filled(8) && IsBadName(v[8])) codes.Add(9);
    if (maskFails(9, 6)) {
        if (v[6] == "0") codes.Add(40);
    } else if (v.Filled(9)) {
        if (IsBadName(v[9])) codes.Add(10);
    } else if (v[6] == "0") {
        codes.Add(40);
    }

    // Field 10, contract date.
    if (maskPasses(10, 7, 43, 43) && v.Filled(10) && checkDate(10, 12)) {
        if (*DateKey(v[10]) < 19900101) codes.Add(66);
    }
    if (v.Filled(11)) codes.Add(126);
    if (v.Filled(13)) codes.Add(127);

    // Field 14, start date.
    if (maskPasses(14, 10, 112, 114) && v.Filled(14) && checkDate(14, 113)) {
        if (v.Filled(10) && IsBefore(v[14], v[10])) codes.Add(117);
    }
    // Field 15, term of the contract.
    if (maskPasses(15, 11, 45, 52) && v.Filled(15) && checkDate(15, 14)) {
        if (v.Filled(10) && IsBefore(v[15], v[10]))
            codes.Add(118);
        else if (v.Filled(14) && IsBefore(v[15], v[14]))
            codes.Add(118);
    }
    // Field 16, additional agreement, and 16A, the day it takes effect.
    if (maskPasses(16, 12, 68, 69) && v.Filled(16) && checkDate(16, 12)) {
        if (v.Filled(10) && IsNotAfter(v[16], v[10])) codes.Add(119);
    }
    constexpr int f16A = Art62Field16A;
    if (maskPasses(f16A, 13, 123, 124) && v.Filled(f16A) && checkDate(f16A, 12)) {
        if (v.Filled(10) && IsNotAfter(v[f16A], v[10]))
            codes.Add(125);
        else if (v.Filled(14) && IsNotAfter(v[f16A], v[14]))
            codes.Add(125);
    }
    if (v.Filled(17)) codes.Add(128);

    // Field 18, salary.
    if (maskPasses(18, 15, 44, 107) && v.Filled(18) && !IsValidAmount(v[18])) codes.Add(13);

    // Field 19, occupation.
    if (maskPasses(19, 16, 47, 47) && v.Filled(19)) {
        if (!IsDigits(v[19], 8) || lookups.LookupNkpd(v[19]).empty()) codes.Add(16);
    }
    if (v.Filled(20)) codes.Add(129);

    // Field 21, economic activity.
    if (maskPasses(21, 18, 49, 49) && v.Filled(21)) {
        if (!IsDigits(v[21], 4) || lookups.LookupKid(v[21]).empty()) codes.Add(18);
    }

    // Field 22, settlement. A file is judged by the code itself and by the
    // 17/18 bases rather than by the mask's "must be empty".
    {
        const std::string_view s = v[22];
        const bool special = basis == 17 || basis == 18;
        if (maskFails(22, 19)) {
            if (!context.checkingFile) {
                codes.Add(v.Filled(22) ? 48 : 42);
            } else if (!v.Filled(22)) {
                codes.Add(42);
            } else {
                if (!IsDigits(s, 5))
                    codes.Add(17);
                else if (s != "00000" && lookups.LookupEkatte(s).empty())
                    codes.Add(17);
                if (special && s != "00000") codes.Add(48);
            }
        } else if (v.Filled(22)) {
            if (!IsDigits(s, 5)) {
                codes.Add(17);
            } else {
                if (correction <= 1 && special && s != "00000") codes.Add(74);
                if (lookups.LookupEkatte(s).empty()) codes.Add(17);
            }
        }
    }

    // Field 23, working-time code, and 23A, working hours.
    if (maskPasses(23, 20, 81, 82) && v.Filled(23) && !IsWholeNumberAbove(v[23], 0)) codes.Add(83);
    constexpr int f23A = Art62Field23A;
    if (maskPasses(f23A, 21, 84, 85) && v.Filled(f23A) && v.Filled(23)) {
        if (!IsWholeNumberAbove(v[f23A], 0)) {
            codes.Add(86);
        } else {
            // Field 23 is not known to be a number here (it has its own code
            // above); only a whole 1 or 2 sets an upper bound.
            const auto workingTime = ParseInteger(v[23]);
            const auto hours = *ParseInteger(v[f23A]);
            if (workingTime == 1 && hours > 8) codes.Add(115);
            if (workingTime == 2 && hours > 40) codes.Add(116);
        }
    }

    // Fields 24 and 25, leave days.
    if (maskPasses(24, 22, 87, 88) && v.Filled(24) &&
        (HasNonDigit(v[24]) || IsOutOfRange(v[24], 1, 365)))
        codes.Add(89);
    if (maskPasses(25, 23, 90, 91) && v.Filled(25) &&
        (HasNonDigit(v[25]) || IsOutOfRange(v[25], 0, 365)))
        codes.Add(92);

    // Field 26, termination date: after every earlier date of the record,
    // reported once.
    if (maskPasses(26, 24, 50, 51) && v.Filled(26) && checkDate(26, 19)) {
        if ((v.Filled(10) && IsNotAfter(v[26], v[10])) ||
            (v.Filled(16) && IsNotAfter(v[26], v[16])) ||
            (v.Filled(14) && IsNotAfter(v[26], v[14])))
            codes.Add(120);
    }
    maskPasses(27, 25, 72, 73);

    // Fields 28 and 29, compensations.
    if (maskPasses(28, 26, 93, 94) && v.Filled(28) && checkDate(28, 95)) {
        if (v.Filled(10) && IsNotAfter(v[28], v[10])) codes.Add(121);
    }
    if (maskPasses(29, 27, 96, 97) && v.Filled(29) && checkDate(29, 98)) {
        if (v.Filled(10) && IsNotAfter(v[29], v[10])) codes.Add(122);
    }

    // Fields 30 and 31, lengths of service; the shorter forms are checked
    // whatever the mask said, so a value that must be empty still shows what
    // else is wrong with it.
    if (maskPasses(30, 28, 99, 100) && v.Filled(30)) {
        if (!IsWholeNumberAbove(v[30], 0))
            codes.Add(101);
        else
            CheckSixCharacterServiceLength(v[30], 108, 109, codes);
    }
    CheckServiceLengthParts(v[30], 108, 109, codes);
    if (maskPasses(31, 29, 102, 103) && v.Filled(31))
        CheckSixCharacterServiceLength(v[31], 110, 111, codes);
    CheckServiceLengthParts(v[31], 110, 111, codes);

    if (v.Filled(32)) codes.Add(130);

    // Field 33, garnishment notices.
    if (maskPasses(33, 31, 78, 79) && v.Filled(33) && IsBadSingleDigit(v[33], 0, 1)) codes.Add(80);

    return codes.Finish();
}

// The employer identifiers of a change of employer: a company code of 9 or 13
// digits with its check digits, or a 10-digit personal number taken as it is.
bool IsBadEmployerIdentifier(std::string_view id) {
    if (HasNonDigit(id)) return true;
    if (id.size() == 10) return false;
    if (id.size() != 9 && id.size() != 13) return true;
    return !IsValidBulstat(id);
}

std::string ValidateArt123(const Values& v, CodeLookups& lookups) {
    CodeList codes;
    if (!IsKindOfRelationship(v[1])) return "77";
    if (IsBadSingleDigit(v[2], 0, 2)) return "21";
    const bool deletion = v[2] == "2";

    // Field 3, basis of the change: 1 to 11, the items of the window's list
    // and what a file's integer element reads as.
    if (!deletion) {
        if (!v.Filled(3))
            codes.Add(53);
        else if (v[3].size() > 2 || HasNonDigit(v[3]) || IsOutOfRange(v[3], 1, 11))
            codes.Add(22);
    }

    // Fields 4 and 5, previous and new employer.
    if (!v.Filled(4))
        codes.Add(54);
    else if (IsBadEmployerIdentifier(v[4]))
        codes.Add(23);
    if (!v.Filled(5))
        codes.Add(55);
    else if (IsBadEmployerIdentifier(v[5]))
        codes.Add(25);

    // Field 6, personal number, and field 7, its kind. A foreigner's number
    // (ЛНЧ) has ten characters like an ЕГН; kind "5" is not a valid kind (it
    // gets 30 below) but can come from a file.
    if (!v.Filled(6)) {
        codes.Add(57);
    } else {
        if (v[7] == "0" && !IsValidEgn(v[6])) codes.Add(28);
        if ((v[7] == "2" || v[7] == "5") && v[6].size() != 10) codes.Add(28);
    }
    if (!v.Filled(7))
        codes.Add(58);
    else if (v[7] != "0" && v[7] != "2")
        codes.Add(30);

    // Fields 8, 9, 10: names; a deletion needs none of them.
    if (!v.Filled(8)) {
        if (!deletion) codes.Add(59);
    } else if (IsBadName(v[8])) {
        codes.Add(31);
    }
    if (v.Filled(9) && IsBadName(v[9])) codes.Add(32);
    if (!v.Filled(10)) {
        if (!deletion) codes.Add(60);
    } else if (IsBadName(v[10])) {
        codes.Add(33);
    }

    // Field 11, contract date; field 12, contract basis; field 13, date of
    // the change.
    if (!v.Filled(11))
        codes.Add(105);
    else if (!IsValidDate(v[11]))
        codes.Add(106);
    if (IsBadContractBasis(v[12])) codes.Add(11);
    if (!v.Filled(13))
        codes.Add(56);
    else if (!IsValidDate(v[13]))
        codes.Add(27);

    // Field 14, settlement.
    const std::string_view s = v[14];
    if (!deletion) {
        if (!v.Filled(14))
            codes.Add(42);
        else if (!IsDigits(s, 5))
            codes.Add(17);
        else if (s != "00000" && lookups.LookupEkatte(s).empty())
            codes.Add(17);
    } else if (v.Filled(14)) {
        if (!IsDigits(s, 5) || lookups.LookupEkatte(s).empty()) codes.Add(17);
    }

    return codes.Finish();
}

}  // namespace

bool ValidateRecord(NotificationKind kind, const RecordValues& values, CodeLookups& lookups,
                    const ValidationContext& context, std::string& codes) {
    const Values v(values);
    codes = kind == NotificationKind::Art62 ? ValidateArt62(v, lookups, context)
                                            : ValidateArt123(v, lookups);
    return codes.empty();
}

}  // namespace rvm
