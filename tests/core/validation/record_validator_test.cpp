/*
 * Tests the record validator end to end by building Art. 62 or Art. 123 records from complete
 * sample notices, overlaying changed fields with With, and comparing the comma-separated error
 * codes that ValidateRecord writes. The fixture's Codes picks the notification kind from the
 * record length alone. It also requires the returned bool to agree with an empty code string.
 * FakeLookups knows only a few classifier codes. Its hasZeroSettlement flag and the fixture's
 * context_.checkingFile are shared state that some tests switch on and must switch back off.
 * RequiredMask is also checked directly, and a random run requires well-formed codes with
 * catalogue messages for any input.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>

#include "core/base/globals.h"
#include "core/text/cp1251.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/record_validator.h"
#include "core/validation/required_mask.h"

namespace rvm {
namespace {

// A classification of a handful of codes.
class FakeLookups : public CodeLookups {
public:
    // When true, the settlement code 00000 is found as well. Tests that set it reset it before
    // their later checks, which expect the default false.
    bool hasZeroSettlement = false;
    // A non-empty text means the code is known and an empty one means it is not. For example,
    // 24116005 in field 19 gives code 16 in SalaryAndClassifierCodes.
    Cp1251 LookupNkpd(std::string_view code) override { return code == "24116004" ? "x" : ""; }
    Cp1251 LookupKid(std::string_view code) override { return code == "6920" ? "x" : ""; }
    Cp1251 LookupEkatte(std::string_view code) override {
        // Only these two settlement codes are known by default. 00000 needs the flag, which lets
        // the basis 17 tests separate a zero settlement that is listed from one that is not.
        if (code == "68134" || code == "56784") return "x";
        if (code == "00000" && hasZeroSettlement) return "x";
        return "";
    }
};

// Art. 62 values by printed field name ("23A" and "16A" included).
RecordValues Art62(const std::map<std::string, std::string>& fields) {
    // Every slot starts empty, so any field missing from the map is validated as a blank field.
    RecordValues v(Art62ValueCount);
    for (const auto& [field, value] : fields) {
        // Printed fields 1 to 33 use their own number as the index, "23A" goes to slot 34 and
        // "16A" to slot 35. Any other non-numeric name makes std::stoi throw, and at() throws past
        // Art62ValueCount.
        const int index = field == "23A" ? 34 : field == "16A" ? 35 : std::stoi(field);
        // The samples are written in UTF-8 in the source and converted to CP1251, the bytes the
        // name and date checks receive.
        v.at(index) = Utf8ToCp1251(value);
    }
    return v;
}

// Fields every notification of a person carries.
std::map<std::string, std::string> Person() {
    // With field 6 set to 0, field 5 goes through the check that 7501020018 passes and 7501020017
    // fails (see PersonalNumber). Field 12 is basis 1.
    return {{"1", "01"}, {"2", "0"}, {"4", "121759222"}, {"5", "7501020018"}, {"6", "0"},
            {"7", "Иван"}, {"8", "Петров"}, {"9", "Иванов"}, {"12", "01"}};
}

// A complete conclusion notice (basis 1: mask B).
std::map<std::string, std::string> Conclusion() {
    auto f = Person();
    // std::map::insert keeps keys already present, so Person's fields are not overwritten. Field 3
    // set to 1 selects the conclusion.
    f.insert({{"3", "1"}, {"10", "01.02.2025"}, {"14", "03.02.2025"}, {"18", "1500.00"},
              {"19", "24116004"}, {"21", "6920"}, {"22", "68134"}, {"23", "1"}, {"23A", "8"},
              {"24", "20"}, {"33", "0"}});
    return f;
}

// A complete change notice (basis 1: mask H).
std::map<std::string, std::string> Change() {
    // Fields 10 and 14 move a year earlier so that the agreement dates 16 and 16A fall after them.
    // The Dates cases 119 and 125 depend on that order.
    auto f = Conclusion();
    f["3"] = "2";
    f["10"] = "01.02.2024";
    f["14"] = "01.02.2024";
    f["16"] = "01.03.2025";
    f["16A"] = "02.03.2025";
    return f;
}

// A complete termination notice (basis 1: mask L).
std::map<std::string, std::string> Termination() {
    // Built on Person rather than on Conclusion, so fields 14 to 24 are blank. Filling some of
    // them gives 107, 47, 49 in SalaryAndClassifierCodes.
    auto f = Person();
    f.insert({{"3", "3"}, {"10", "01.02.2020"}, {"25", "10"}, {"26", "31.03.2025"},
              {"27", "064"}, {"30", "050102"}});
    return f;
}

// The base is taken by value, so the caller's map stays unchanged. A change with an empty string
// leaves the field present but blank rather than removing it.
std::map<std::string, std::string> With(std::map<std::string, std::string> f,
                                        const std::map<std::string, std::string>& changes) {
    for (const auto& [k, v] : changes) f[k] = v;
    return f;
}

class RecordValidatorTest : public ::testing::Test {
protected:
    std::string Codes(const RecordValues& values) {
        // Starts non-empty so that a validator which returns without clearing its output fails the
        // comparison with "" in the tests.
        std::string codes = "garbage";
        // Only a list of exactly Art62ValueCount values is validated as Art. 62. Every other
        // length, including empty and short lists, goes to Art. 123, which
        // ShortListsReadMissingValuesAsEmpty relies on.
        const NotificationKind kind = values.size() == std::size_t(Art62ValueCount)
                                          ? NotificationKind::Art62
                                          : NotificationKind::Art123;
        const bool ok = ValidateRecord(kind, values, lookups_, context_, codes);
        // True must come exactly with no codes written and false with at least one.
        EXPECT_EQ(ok, codes.empty());
        return codes;
    }
    std::string Codes62(const std::map<std::string, std::string>& f) { return Codes(Art62(f)); }

    // Fixture members live for one test. A test that changes the flag or context_ restores it
    // before its remaining checks.
    FakeLookups lookups_;
    ValidationContext context_;
};

// Each complete notice gives no code. Basis 2 needs field 15 as well; under mask G an empty field
// 15 gives 45, as the Dates cases show.
TEST_F(RecordValidatorTest, CompleteNoticesPass) {
    EXPECT_EQ(Codes62(Conclusion()), "");
    EXPECT_EQ(Codes62(Change()), "");
    EXPECT_EQ(Codes62(Termination()), "");
    // Mask G (bases 2..6) also wants the term of the contract.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"12", "2"}, {"15", "01.02.2026"}})), "");
}

// Each case changes the conclusion in one place and expects exactly one code, because a failing
// stop rule ends validation.
TEST_F(RecordValidatorTest, StopRules) {
    struct Case {
        std::map<std::string, std::string> changes;
        std::string codes;
    };
    // Field 12 accepts only a plain number in range. A leading blank, a letter, 0 and 22 give 11,
    // and so does "0001", although "001" passes in ContractBasisInEveryWrittenForm. Bases 18 and
    // 21 are readable but give 75 on a conclusion.
    const Case cases[] = {
        {{{"1", "1"}}, "77"},
        {{{"1", ""}}, "77"},
        {{{"1", "03"}}, "77"},
        {{{"2", "3"}}, "1"},
        {{{"2", "00"}}, "1"},
        {{{"2", ""}}, "1"},
        {{{"3", "4"}}, "2"},
        {{{"3", "x"}}, "2"},
        {{{"12", ""}}, "11"},
        {{{"12", "0"}}, "11"},
        {{{"12", "22"}}, "11"},
        {{{"12", "1a"}}, "11"},
        {{{"12", " 1"}}, "11"},
        {{{"12", "0001"}}, "11"},
        {{{"12", "18"}}, "75"},
        {{{"12", "21"}}, "75"},
        // A stop rule hides everything else that is wrong.
        {{{"1", "1"}, {"5", ""}, {"10", "bad"}}, "77"},
    };
    // Every case starts from a fresh Conclusion(), so no case sees another's changes.
    for (const auto& c : cases) EXPECT_EQ(Codes62(With(Conclusion(), c.changes)), c.codes);
}

// Leading zeros up to three characters do not change the basis. Basis 2 in any of these forms also
// needs field 15.
TEST_F(RecordValidatorTest, ContractBasisInEveryWrittenForm) {
    for (const char* basis : {"1", "01", "001"})
        EXPECT_EQ(Codes62(With(Conclusion(), {{"12", basis}})), "") << basis;
    for (const char* basis : {"2", "02", "002"})
        EXPECT_EQ(Codes62(With(Conclusion(), {{"12", basis}, {"15", "01.02.2026"}})), "") << basis;
    // Basis 21 gives 75 on a conclusion (StopRules) but passes on a change notice.
    EXPECT_EQ(Codes62(With(Change(), {{"12", "21"}})), "");
}

// Codes come in the order of the fields checked, not in numeric order. 42, the code for an empty
// field 22 in SettlementInFileCheckMode, follows 47 and 49, and 81 and 84 are the codes for empty
// fields 23 and 23A in WorkingTimeAndLeave.
TEST_F(RecordValidatorTest, EmptyConclusionListsRequiredFieldsInOrder) {
    EXPECT_EQ(Codes62({{"1", "01"}, {"2", "0"}, {"3", "1"}, {"12", "1"}}),
              "36,37,38,43,44,47,49,42,81,84,87");
}

TEST_F(RecordValidatorTest, PersonalNumber) {
    struct Case {
        std::string number, kind, codes;
    };
    // A 9-digit number with field 6 at 0 reports code 5 twice, so two separate checks give the
    // same code, while field 6 at 2 reports it once. A wrong check digit fails only with 0. Field
    // 6 at 1 gives 7 even for a number that passes.
    const Case cases[] = {
        {"750102001", "0", "5,5"},
        {"750102001", "2", "5"},
        {"7501020017", "0", "5"},
        {"7501020017", "2", ""},
        {"7501020018", "1", "7"},
    };
    // The number and kind are printed on failure because the table has no other label.
    for (const auto& c : cases)
        EXPECT_EQ(Codes62(With(Conclusion(), {{"5", c.number}, {"6", c.kind}})), c.codes)
            << c.number << " kind " << c.kind;
}

TEST_F(RecordValidatorTest, Names) {
    // Latin letters, a digit and a comma each fail the name check. That gives one code per field:
    // 8, 9 and 10 for fields 7, 8 and 9.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"7", "Ivan"}, {"8", "Петров2"}, {"9", "И,"}})), "8,9,10");
    EXPECT_EQ(Codes62(With(Conclusion(), {{"7", std::string(201, 'a')}})), "8");
    // An empty field 8 is accepted for this mask.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"8", ""}})), "");
    // The family name is required for an ЕГН only.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"9", ""}})), "40");
    // With field 6 at 2, the number is not checked as in the 0 case, and the family name may be
    // blank.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"9", ""}, {"6", "2"}, {"5", "1234567890"}})), "");
}

// Each case carries its own base, so conclusion, change, termination and basis 3 (mask G) records
// share one table.
TEST_F(RecordValidatorTest, Dates) {
    struct Case {
        std::map<std::string, std::string> base;
        std::map<std::string, std::string> changes;
        std::string codes;
    };
    // The cases show the date rules. Field 14 equal to field 10 passes but one day earlier gives
    // 117, and 31.12.1989 in field 10 gives 66 while 01.01.1990 passes. Field 15 must not precede
    // field 10 or field 14 (118). Fields 28 and 29 equal to field 10 give 121 and 122 but one day
    // later pass. A date in a field the mask leaves empty gives its own code, such as 52 or 51.
    const Case cases[] = {
        {Conclusion(), {{"10", "31.02.2025"}, {"14", ""}}, "12"},
        // An invalid contract date still orders the dates that follow it.
        {Conclusion(), {{"10", "31.02.2025"}}, "12,117"},
        {Conclusion(), {{"10", "31.12.1989"}, {"14", "02.01.1990"}}, "66"},
        {Conclusion(), {{"10", "01.01.1990"}, {"14", "02.01.1990"}}, ""},
        {Conclusion(), {{"14", "31.01.2025"}}, "117"},
        {Conclusion(), {{"14", "01.02.2025"}}, ""},
        {Conclusion(), {{"14", "1.2"}}, "113"},
        // The term of a contract under mask G.
        {With(Conclusion(), {{"12", "3"}}), {{"15", "01.02.2025"}, {"14", ""}}, ""},
        {With(Conclusion(), {{"12", "3"}}), {{"15", "31.01.2025"}}, "118"},
        {With(Conclusion(), {{"12", "3"}}), {{"15", "02.02.2025"}}, "118"},  // before field 14
        {With(Conclusion(), {{"12", "3"}}), {{"15", "31.01.2025"}, {"14", ""}}, "118"},
        {With(Conclusion(), {{"12", "3"}}), {{"15", "x"}}, "14"},
        {With(Conclusion(), {{"12", "3"}}), {{"15", ""}}, "45"},
        {Conclusion(), {{"15", "01.02.2026"}}, "52"},
        // The additional agreement must come after the contract.
        {Change(), {{"16", "01.02.2024"}}, "119"},
        {Change(), {{"16", "02.02.2024"}, {"16A", "01.02.2024"}}, "125"},
        {Change(), {{"16", "02.02.2024"}, {"16A", "03.02.2024"}}, ""},
        {Change(), {{"16", "30.02.2024"}}, "12"},
        {Change(), {{"16", ""}, {"16A", ""}}, "68,123"},
        {Change(), {{"14", "05.02.2024"}, {"16A", "05.02.2024"}}, "125"},
        {Conclusion(), {{"16", "01.03.2025"}, {"16A", "01.03.2025"}}, "69,124"},
        // Termination after every earlier date, reported once.
        {Termination(), {{"26", "01.02.2020"}}, "120"},
        {Termination(), {{"26", "01.02.2020"}, {"14", "01.03.2020"}}, "120"},
        {Termination(), {{"14", "01.04.2025"}}, "120"},
        {Termination(), {{"26", "1.1"}}, "19"},
        {Termination(), {{"26", ""}}, "50"},
        {Conclusion(), {{"26", "01.03.2025"}}, "51"},
        {Termination(), {{"28", "01.02.2020"}, {"29", "01.02.2020"}}, "121,122"},
        {Termination(), {{"28", "02.02.2020"}, {"29", "02.02.2020"}}, ""},
        {Termination(), {{"28", "x"}, {"29", "y"}}, "95,98"},
        {Conclusion(), {{"28", "02.02.2025"}, {"29", "02.02.2025"}}, "94,97"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the expected codes, since the cases have no names.
        SCOPED_TRACE(c.codes);
        EXPECT_EQ(Codes62(With(c.base, c.changes)), c.codes);
    }
}

TEST_F(RecordValidatorTest, CivilServiceFieldsMustStayEmpty) {
    // Each of fields 11, 13, 17, 20 and 32 must be blank under mask B. Each filled one gives its
    // own code, in field order, 126 to 130.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"11", "1"}, {"13", "1"}, {"17", "1"}, {"20", "1"},
                                          {"32", "1"}})),
              "126,127,128,129,130");
}

TEST_F(RecordValidatorTest, SalaryAndClassifierCodes) {
    struct Case {
        std::map<std::string, std::string> changes;
        std::string codes;
    };
    // A zero amount or three decimals give 13. Each classifier field must be a code that
    // FakeLookups finds: wrong length, letters or an unknown code give 16, 18 and 17 for fields
    // 19, 21 and 22. 00000 gives 17 because the flag is off.
    const Case cases[] = {
        {{{"18", "0"}}, "13"},
        {{{"18", "12.345"}}, "13"},
        {{{"19", "24116005"}}, "16"},
        {{{"19", "2411600"}}, "16"},
        {{{"19", "2411600a"}}, "16"},
        {{{"21", "6921"}}, "18"},
        {{{"21", "692"}}, "18"},
        {{{"22", "68135"}}, "17"},
        {{{"22", "6813"}}, "17"},
        {{{"22", "00000"}}, "17"},  // not in this classification
    };
    for (const auto& c : cases) EXPECT_EQ(Codes62(With(Conclusion(), c.changes)), c.codes);
    // On a termination, filled salary and classifier fields give codes different from the
    // conclusion's: 107, 47, 49.
    EXPECT_EQ(Codes62(With(Termination(), {{"18", "100"}, {"19", "24116004"}, {"21", "6920"}})),
              "107,47,49");
}

TEST_F(RecordValidatorTest, SettlementUnderBases17And18) {
    // Basis 17 (mask E): the settlement must be 00000.
    const auto basis17 = With(Conclusion(), {{"12", "17"}});
    // The conclusion's settlement 68134 is refused under basis 17 with code 74.
    EXPECT_EQ(Codes62(basis17), "74");
    // With field 2 at 2 and field 14 blank, the settlement rule of basis 17 no longer reports.
    EXPECT_EQ(Codes62(With(basis17, {{"2", "2"}, {"14", ""}})), "");  // a deletion
    lookups_.hasZeroSettlement = true;
    // 00000 passes under basis 17 only while the lookup lists it. With the flag reset it gives 17,
    // so both conditions must hold.
    EXPECT_EQ(Codes62(With(basis17, {{"22", "00000"}})), "");
    lookups_.hasZeroSettlement = false;
    EXPECT_EQ(Codes62(With(basis17, {{"22", "00000"}})), "17");
    // Basis 18 is known only from change notices.
    EXPECT_EQ(Codes62(With(Change(), {{"12", "18"}})), "74");
}

TEST_F(RecordValidatorTest, SettlementInFileCheckMode) {
    const auto withSettlement = With(Termination(), {{"22", "68134"}});
    // Outside file-check mode, a filled settlement on a termination gives 48.
    EXPECT_EQ(Codes62(withSettlement), "48");
    {
        // In file-check mode, a filled settlement on a termination is accepted if the lookup knows
        // it (99999 and 1 give 17). 00000 passes without the flag, but basis 17 with 68134 still
        // gives 48.
        context_.checkingFile = true;
        EXPECT_EQ(Codes62(withSettlement), "");
        EXPECT_EQ(Codes62(With(withSettlement, {{"22", "99999"}})), "17");
        EXPECT_EQ(Codes62(With(withSettlement, {{"22", "1"}})), "17");
        EXPECT_EQ(Codes62(With(withSettlement, {{"22", "00000"}})), "");
        EXPECT_EQ(Codes62(With(withSettlement, {{"12", "17"}})), "48");
        EXPECT_EQ(Codes62(With(withSettlement, {{"12", "17"}, {"22", "00000"}})), "");
        // An empty field 22 on a conclusion gives 42 in file-check mode and, after the reset,
        // outside it too.
        EXPECT_EQ(Codes62(With(Conclusion(), {{"22", ""}})), "42");
        context_.checkingFile = false;
    }
    EXPECT_EQ(Codes62(With(Conclusion(), {{"22", ""}})), "42");
}

TEST_F(RecordValidatorTest, WorkingTimeAndLeave) {
    struct Case {
        std::map<std::string, std::string> changes;
        std::string codes;
    };
    // Field 23 sets the upper bound of 23A: code 1 allows 8 but not 9 (115), code 2 allows 40 but
    // not 41 (116), and code 3 allows 100. A non-numeric or zero field 23 gives 83. Field 24 must
    // lie in 1 to 365 (89). Field 33 may be blank or "0" but not "01" or "2" (80).
    const Case cases[] = {
        {{{"23", "1"}, {"23A", "9"}}, "115"},
        {{{"23", "2"}, {"23A", "40"}}, ""},
        {{{"23", "2"}, {"23A", "41"}}, "116"},
        {{{"23", "3"}, {"23A", "100"}}, ""},
        {{{"23", "0"}}, "83"},
        {{{"23", "x"}, {"23A", "9"}}, "83"},  // a code that is not a number sets no bound
        {{{"23A", "0"}}, "86"},
        {{{"23A", "8h"}}, "86"},
        {{{"23", ""}, {"23A", "8"}}, "81"},
        {{{"23", "1"}, {"23A", ""}}, "84"},
        {{{"24", "0"}}, "89"},
        {{{"24", "366"}}, "89"},
        {{{"24", "365"}}, ""},
        {{{"25", "1"}}, "91"},
        {{{"33", ""}}, ""},
        {{{"33", "2"}}, "80"},
        {{{"33", "01"}}, "80"},
    };
    // Each case is an overlay on a fresh conclusion.
    for (const auto& c : cases) EXPECT_EQ(Codes62(With(Conclusion(), c.changes)), c.codes);
    // On a termination, field 25 above 365 gives 92 and a blank gives 90. Unlike field 24, 0 is
    // accepted.
    EXPECT_EQ(Codes62(With(Termination(), {{"25", "366"}})), "92");
    EXPECT_EQ(Codes62(With(Termination(), {{"25", ""}})), "90");
    EXPECT_EQ(Codes62(With(Termination(), {{"25", "0"}})), "");
    // Field 27 is required on a termination (72) and refused on a conclusion (73).
    EXPECT_EQ(Codes62(With(Termination(), {{"27", ""}})), "72");
    EXPECT_EQ(Codes62(With(Conclusion(), {{"27", "064"}, {"23A", "8"}})), "73");
}

TEST_F(RecordValidatorTest, LengthsOfService) {
    struct Case {
        std::map<std::string, std::string> base;
        std::string field, value, codes;
    };
    // For digit-only values, the cases read the field in pairs from the right. In field 30, a last
    // pair above 30 gives 109 and the pair before it above 11 gives 108: 1231 gives both, 01130
    // neither. Field 31 uses 111 and 110 for the same pairs, and all zeros give 101 only in field
    // 30. A filled field on a conclusion gives 100 or 103.
    const Case cases[] = {
        {Termination(), "30", "130", ""},
        {Termination(), "30", "131", "109"},
        {Termination(), "30", "11231", "108,109"},
        {Termination(), "30", "01130", ""},
        {Termination(), "30", "1231", "108,109"},
        {Termination(), "30", "31", "109"},
        {Termination(), "30", "1", ""},
        {Termination(), "30", "001231", "108,109"},
        {Termination(), "30", "991130", ""},
        {Termination(), "30", "000000", "101"},
        {Termination(), "30", "", "99"},
        {Conclusion(), "30", "131", "100,109"},
        {Termination(), "31", "001231", "110,111"},
        {Termination(), "31", "11231", "110,111"},
        {Termination(), "31", "31", "111"},
        {Termination(), "31", "000000", ""},
        {Conclusion(), "31", "30", "103"},
        // Characters other than digits (only a file brings them) are reported,
        // never converted.
        {Termination(), "30", "12a", "101,109"},
        {Termination(), "30", "1a2b3c", "101"},
        {Termination(), "31", "1a2b3c", "110,111"},
        {Termination(), "31", "a1", "111"},
        {Termination(), "31", "1.201", "110"},
    };
    // The field and value are printed because one table covers both fields.
    for (const auto& c : cases)
        EXPECT_EQ(Codes62(With(c.base, {{c.field, c.value}})), c.codes)
            << "field " << c.field << " = " << c.value;
}

TEST_F(RecordValidatorTest, CombinationsWithoutMaskAreCheckedWithoutRequirements) {
    // No mask exists for these selector combinations, and the matching records report nothing even
    // with most fields blank.
    EXPECT_TRUE(RequiredMask(1, 2, 0, 1).empty());
    EXPECT_TRUE(RequiredMask(7, 1, 0, 1).empty());
    EXPECT_TRUE(RequiredMask(1, 1, 0, 0).empty());
    EXPECT_EQ(Codes62({{"1", "02"}, {"2", "0"}, {"3", "1"}, {"12", "1"}}), "");
    EXPECT_EQ(Codes62({{"1", "01"}, {"2", "1"}, {"3", "0"}, {"12", "5"}}), "");
    EXPECT_EQ(Codes62({{"1", "01"}, {"2", "0"}, {"3", "2"}, {"12", "07"}}), "");
    // The value checks still apply.
    EXPECT_EQ(Codes62(With(Conclusion(), {{"1", "02"}, {"5", "7501020017"}})), "5");
}

TEST(RequiredMask, TableSlots) {
    // Each mask has 31 characters. The trailing comments name the mask that the Art. 62 tests use
    // for that combination.
    EXPECT_EQ(RequiredMask(1, 1, 0, 1), "XXXXVXX00V0000XX0XXXXX00000000V");  // B
    EXPECT_EQ(RequiredMask(1, 1, 1, 2), "XXXXVXX00X0XX0XX0XXXXX00000000V");  // H
    EXPECT_EQ(RequiredMask(1, 1, 2, 3), "XXXXVXX00V000000000000VXVVVVV0V");  // K
    EXPECT_EQ(RequiredMask(6, 1, 0, 1), "XXXXVXX00VX000XX0XXXXX00000000V");  // G
    EXPECT_EQ(RequiredMask(8, 1, 2, 2), "XXXXVXX00VVXV0VV0VVVVV00000000V");  // F
    EXPECT_EQ(RequiredMask(17, 1, 1, 3), "XXXXVXX00V000000000000XXXVVXV0V"); // L
    EXPECT_EQ(RequiredMask(21, 1, 0, 2), "XXXXVXX00XVXX0XX0XXXXX00000000V"); // I
    // Basis 18 with these selectors, basis 22 and basis 0 have no mask.
    EXPECT_TRUE(RequiredMask(18, 1, 0, 1).empty());
    EXPECT_TRUE(RequiredMask(22, 1, 0, 1).empty());
    EXPECT_TRUE(RequiredMask(0, 1, 0, 1).empty());
    int filled = 0;
    // Walks every combination of basis 1 to 21 and the other three selectors in their ranges.
    // Exactly 168 have a mask, and each is 31 characters long.
    for (int b = 1; b <= 21; ++b)
        for (int k = 0; k <= 2; ++k)
            for (int c = 0; c <= 2; ++c)
                for (int t = 0; t <= 3; ++t)
                    if (!RequiredMask(b, k, c, t).empty()) {
                        ++filled;
                        EXPECT_EQ(RequiredMask(b, k, c, t).size(), 31u);
                    }
    EXPECT_EQ(filled, 168);
}

// ---- Art. 123 -------------------------------------------------------------

RecordValues Art123(const std::map<int, std::string>& fields) {
    // Indexes are used as given with no named extra fields, and at() throws past Art123ValueCount.
    RecordValues v(Art123ValueCount);
    for (const auto& [index, value] : fields) v.at(index) = Utf8ToCp1251(value);
    return v;
}

std::map<int, std::string> ChangeOfEmployer() {
    // A change-of-employer record with no code. Fields 4 and 5 hold a 9-digit and a 13-digit
    // number that pass IsValidBulstat in value_checks_test.cpp.
    return {{1, "01"}, {2, "0"}, {3, "1"}, {4, "121759222"}, {5, "1217592220004"},
            {6, "7501020018"}, {7, "0"}, {8, "Иван"}, {9, "Петров"}, {10, "Иванов"},
            {11, "01.02.2020"}, {12, "01"}, {13, "01.03.2025"}, {14, "68134"}};
}

TEST_F(RecordValidatorTest, ChangeOfEmployer) {
    struct Case {
        std::map<int, std::string> changes;
        std::string codes;
    };
    // Field 2 at 3 with field 8 blank gives only 21, so it acts as a stop rule. Each of fields 4
    // and 5 fails its own check (23, 25). Field 6 with field 7 at 0 must pass the check digit
    // (28), while at 2 any 10 digits pass. Field 14 accepts 00000 here even though the lookup does
    // not list it.
    const Case cases[] = {
        {{}, ""},
        {{{1, "1"}}, "77"},
        {{{2, "3"}, {8, ""}}, "21"},
        {{{3, ""}}, "53"},
        // Field 3, the basis of the change: the integers 1 to 11.
        {{{3, "1"}}, ""},
        {{{3, "9"}}, ""},
        {{{3, "10"}}, ""},
        {{{3, "11"}}, ""},
        {{{3, "0"}}, "22"},
        {{{3, "00"}}, "22"},
        {{{3, "12"}}, "22"},
        {{{3, "99"}}, "22"},
        {{{3, "111"}}, "22"},
        {{{3, "1a"}}, "22"},
        {{{3, "-1"}}, "22"},
        {{{3, " 1"}}, "22"},
        {{{4, ""}, {5, ""}}, "54,55"},
        {{{4, "0000000001"}, {5, "9999999999"}}, ""},  // personal numbers as employers
        {{{4, "121759223"}, {5, "1217592220005"}}, "23,25"},
        {{{4, "12175922"}, {5, "12175922a"}}, "23,25"},
        {{{6, ""}}, "57"},
        {{{6, "7501020017"}}, "28"},
        {{{6, "123"}, {7, "2"}}, "28"},
        {{{6, "1234567890"}, {7, "2"}}, ""},
        {{{6, "123"}, {7, "5"}}, "28,30"},
        {{{7, ""}}, "58"},
        {{{8, ""}, {10, ""}}, "59,60"},
        {{{8, "Ivan"}, {9, "P"}, {10, "I"}}, "31,32,33"},
        {{{9, ""}}, ""},
        {{{11, ""}}, "105"},
        {{{11, "32.01.2020"}}, "106"},
        {{{12, "7"}}, ""},
        {{{12, "001"}}, ""},
        {{{12, "22"}, {13, ""}}, "11,56"},  // validation goes on after field 12
        {{{13, "1.1"}}, "27"},
        {{{14, ""}}, "42"},
        {{{14, "1234"}}, "17"},
        {{{14, "12345"}}, "17"},
        {{{14, "00000"}}, ""},
    };
    // Changes are assigned directly because With works only on maps with string keys.
    for (const auto& c : cases) {
        auto f = ChangeOfEmployer();
        for (const auto& [k, v] : c.changes) f[k] = v;
        EXPECT_EQ(Codes(Art123(f)), c.codes) << c.codes;
    }
}

// With field 2 at 2, blank fields 3, 8, 10 and 14 pass and an unreadable field 3 is not reported.
// A filled field 14 is still looked up: 00000, unlisted, gives 17 while 56784 passes.
TEST_F(RecordValidatorTest, ChangeOfEmployerDeletion) {
    auto f = ChangeOfEmployer();
    f[2] = "2";
    f[3] = f[8] = f[10] = f[14] = "";
    EXPECT_EQ(Codes(Art123(f)), "");
    f[14] = "00000";
    EXPECT_EQ(Codes(Art123(f)), "17");
    f[14] = "56784";
    f[3] = "x";
    EXPECT_EQ(Codes(Art123(f)), "");
}

TEST_F(RecordValidatorTest, ShortListsReadMissingValuesAsEmpty) {
    // An empty list is validated as Art. 123, and the check on the missing field 1 gives 77 and
    // stops.
    EXPECT_EQ(Codes({}), "77");
    // Three values make a short Art. 123 list with valid selectors in slots 1 and 2. Every missing
    // slot is read as blank, so each required field reports its code in field order.
    EXPECT_EQ(Codes(RecordValues{"", "01", "0"}), "53,54,55,57,58,59,60,105,11,56,42");
}

// ---- Any input ------------------------------------------------------------

// Random lists of random texts, with the selectors often valid so that the
// rules behind the stop rules run too: the validator must neither throw nor
// crash, and every code it gives must have a message.
TEST_F(RecordValidatorTest, RandomRecordsNeverBreakTheValidator) {
    // A fixed seed makes every run use the same records, so any failure can be reproduced.
    std::mt19937 rng(20250307);
    auto pick = [&](std::initializer_list<const char*> choices) {
        std::uniform_int_distribution<std::size_t> d(0, choices.size() - 1);
        return std::string(choices.begin()[d(rng)]);
    };
    // Kind 0 gives an empty text, 1 and 2 digits only, 3 and 4 arbitrary bytes, and 5 one of a set
    // of chosen texts, which replaces the generated one.
    auto randomText = [&]() {
        std::uniform_int_distribution<int> kind(0, 5), length(0, 14), byte(0, 255), digit('0', '9');
        const int k = kind(rng);
        std::string s;
        if (k == 0) return s;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) s += static_cast<char>(k <= 2 ? digit(rng) : byte(rng));
        if (k == 5) s = pick({"01.02.2025", "31.12.1989", "29.02.2024", "1.1", "00000", "68134",
                              "24116004", "6920", "0", "1", "2", "131", "11231", " 1", "-1"});
        return s;
    };
    // Codes must be empty or decimal numbers joined by single commas, with no blanks and no
    // trailing comma.
    const std::regex format("^([0-9]+(,[0-9]+)*)?$");
    for (int i = 0; i < 30000; ++i) {
        std::uniform_int_distribution<int> shape(0, 9), anyLength(0, 40);
        const int s = shape(rng);
        // Half the records have the Art. 62 length, three in ten the Art. 123 length, and one in
        // ten any length from 0 to 40.
        const std::size_t n = s < 5 ? Art62ValueCount : s < 8 ? Art123ValueCount : anyLength(rng);
        RecordValues values(n);
        for (auto& v : values) v = randomText();
        // The selectors are overwritten only when index 12 exists and the shape is not 9. That way
        // many records get past the stop rules, while shape 9 keeps fully random selectors.
        if (n > 12 && s != 9) {
            values[1] = pick({"01", "02", "01", "1"});
            values[2] = pick({"0", "1", "2"});
            values[3] = pick({"0", "1", "2", "3"});
            values[12] = pick({"1", "01", "2", "7", "17", "18", "021", "22"});
        }
        // File-check mode alternates with each record, and the kind changes every two records. All
        // four combinations occur, and the kind is chosen independently of the length.
        const ValidationContext context{.checkingFile = (i % 2) == 1};
        const NotificationKind kind = (i / 2) % 2 ? NotificationKind::Art62 : NotificationKind::Art123;
        std::string codes;
        bool ok = false;
        ASSERT_NO_THROW(ok = ValidateRecord(kind, values, lookups_, context, codes));
        ASSERT_EQ(ok, codes.empty());
        ASSERT_TRUE(std::regex_match(codes, format)) << codes;
        // Every code written must be one the catalogue has a message for.
        for (int code : ParseErrorCodes(codes))
            ASSERT_FALSE(ErrorCatalogue(code).message.empty()) << code;
    }
}

}  // namespace
}  // namespace rvm
