/*
 * Tests the Art. 62 entry rules that need no table or database: captions of list items, the
 * employer shown for a record, which field groups each document type shows, padding of typed codes
 * and period boxes, collecting record values from the window, the year check and the duplicate
 * search text. Screen builds an Art62Screen from printed field names with the same mapping of
 * "23A" and "16A" to slots 34 and 35 as the record values, converting each text to Cp1251 through
 * W. Most tests are case tables run in a loop that prints the failing case.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/art62/entry_rules.h"
#include "core/text/cp1251.h"

namespace rvm {
namespace {

// Converts a UTF-8 literal to Cp1251, the encoding the screen boxes and record values hold.
Cp1251 W(const std::string& utf8) { return Utf8ToCp1251(utf8); }

// The window's boxes by printed field name ("23A", "16A" included), UTF-8.
Art62Screen Screen(const std::map<std::string, std::string>& fields) {
    // A fresh screen's fields and period boxes start empty, as the tests expect of fields they do
    // not set.
    Art62Screen screen;
    for (const auto& [field, value] : fields) {
        const int index = field == "23A" ? 34 : field == "16A" ? 35 : std::stoi(field);
        // at() throws if a name maps past the screen's field count.
        screen.fields.at(std::size_t(index)) = W(value);
    }
    return screen;
}

// Kind and document type captions are chosen by the item's number, so "1" at position 1 equals
// "01". The other lists go by position alone. A position of -1 or past the list gives an empty
// caption.
TEST(Art62Captions, CodeNamesByNumberOrPosition) {
    struct Case {
        Art62List list;
        int position;
        std::string item;
        std::string caption;
    };
    // The caption holds a CR LF line break, as the window shows it on two lines.
    const std::string conclusion =
        "При сключване на трудов договор или при издаване\r\n на акт за назначаване след "
        "31.05.2025 г.";
    const Case cases[] = {
        // The kind and the document type go by the item's number, whatever
        // its position in the list.
        {Art62List::Kind, 0, "01", "Трудово правоотношение"},
        {Art62List::Kind, 0, "02", "Служебно правоотношение"},
        {Art62List::Kind, 1, "1", "Трудово правоотношение"},
        {Art62List::Kind, 0, "03", ""},
        {Art62List::Kind, 0, "0", ""},
        {Art62List::Kind, 0, "", ""},
        {Art62List::DocumentType, 2, "1", conclusion},
        {Art62List::DocumentType, 0, "2",
         "При изменение на трудовото или служебното правоотношение"},
        {Art62List::DocumentType, 0, "3",
         "При прекратяване на регистриран трудов договор\r\n или на служебно правоотношение"},
        {Art62List::DocumentType, 3, "4", ""},
        {Art62List::DocumentType, 0, "x", ""},
        // The others by position, whatever the item says.
        {Art62List::Correction, 0, "0", "Редовни данни"},
        {Art62List::Correction, 1, "1", "Коригиране"},
        {Art62List::Correction, 2, "7", "Заличаване"},
        {Art62List::Correction, 3, "3", ""},
        {Art62List::Correction, -1, "", ""},
        {Art62List::WorkingTime, 0, "", ""},
        {Art62List::WorkingTime, 1, "1", "дневна продължителност на раб. време"},
        {Art62List::WorkingTime, 2, "2", "седмична продължителност на раб. време"},
        {Art62List::WorkingTime, 3, "3", ""},
        {Art62List::Garnishment, 0, "", ""},
        {Art62List::Garnishment, 1, "0", "Не"},
        {Art62List::Garnishment, 2, "1", "Да"},
        {Art62List::Garnishment, -1, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeNameCaption(c.list, c.position, c.item), c.caption)
            << int(c.list) << " at " << c.position << " \"" << c.item << "\"";
}

// Known kinds 0 to 2 show as the code, a dash and a name. An empty kind stays empty, and any other
// kind, digit or not, shows unchanged.
TEST(Art62Captions, EmployerKindTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {"0", "0-ЕГН"}, {"1", "1-Булстат"}, {"2", "2-ЛНЧ"}, {"", ""}, {"5", "5"},
    };
    for (const auto& [kind, text] : cases) EXPECT_EQ(EmployerKindText(kind), text) << kind;
    // A kind the table does not know is shown as the record holds it.
    EXPECT_EQ(EmployerKindText(W("Я")), "Я");
}

// A pending record always shows the active employer's id 121759222 and kind 0, whatever it stores.
// An exported record shows its own. Its 11-digit id shows as its first ten digits, while 13- and
// 9-digit ids stay whole.
TEST(Art62Captions, EmployerShownForARecord) {
    struct Case {
        bool exported;
        std::string recordId, recordKind;
        std::string id, kind;
    };
    const Case cases[] = {
        // A pending record is the active employer's, whatever it holds.
        {false, "12345678901", "1", "121759222", "0"},
        {false, "", "", "121759222", "0"},
        // An exported one shows what it was sent with.
        {true, "12345678901", "1", "1234567890", "1"},
        {true, "1234567890123", "1", "1234567890123", "1"},
        {true, "123456789", "2", "123456789", "2"},
        {true, "", "", "", ""},
    };
    for (const Case& c : cases) {
        const ShownEmployer shown = EmployerOfRecord(c.exported, c.recordId, c.recordKind,
                                                     "121759222", "0");
        EXPECT_EQ(shown.id, c.id) << c.recordId;
        EXPECT_EQ(shown.kind, c.kind) << c.recordId;
    }
}

// Each row lists one group's state under document types "1", "2", "3" and empty. Unchanged leaves
// the group as the window already had it. An empty type hides everything, and F33 is the only
// group shown for type 3 besides F25 to F31.
TEST(Art62Arrangement, GroupsByDocumentType) {
    using enum GroupShown;
    using G = Art62Group;
    // Columns: "1", "2", "3", empty.
    const std::vector<std::pair<G, std::array<GroupShown, 4>>> table = {
        {G::F11, {Hide, Hide, Hide, Hide}},   {G::F13, {Hide, Hide, Hide, Hide}},
        {G::F15, {Show, Show, Hide, Hide}},   {G::F16, {Hide, Show, Hide, Hide}},
        {G::F16A, {Hide, Show, Hide, Hide}},  {G::F17, {Hide, Unchanged, Hide, Hide}},
        {G::F18, {Show, Show, Hide, Hide}},   {G::F19, {Show, Show, Hide, Hide}},
        {G::F20, {Hide, Hide, Hide, Hide}},   {G::F21, {Show, Show, Hide, Hide}},
        {G::F22, {Show, Show, Hide, Hide}},   {G::F23, {Show, Show, Hide, Hide}},
        {G::F23A, {Show, Show, Hide, Hide}},  {G::F24, {Show, Show, Hide, Hide}},
        {G::F25, {Hide, Hide, Show, Hide}},   {G::F26, {Hide, Hide, Show, Hide}},
        {G::F27, {Hide, Hide, Show, Hide}},   {G::F28, {Hide, Hide, Show, Hide}},
        {G::F29, {Hide, Hide, Show, Hide}},   {G::F30, {Hide, Hide, Show, Hide}},
        {G::F31, {Hide, Hide, Show, Hide}},   {G::F32, {Hide, Hide, Hide, Hide}},
        {G::F33, {Show, Show, Show, Hide}},
    };
    // The table must name as many groups as the arrangement holds, so that no group is left
    // unchecked.
    ASSERT_EQ(table.size(), kArt62GroupCount);
    const char* types[] = {"1", "2", "3", ""};
    for (int column = 0; column < 4; ++column) {
        // Only the four exact texts give an arrangement. Any other text, even " 1" or "12", gives
        // none, and the window keeps its layout.
        const std::optional<Art62Arrangement> arrangement = ArrangeFields(types[column]);
        ASSERT_TRUE(arrangement) << types[column];
        for (const auto& [group, shown] : table)
            EXPECT_EQ((*arrangement)[std::size_t(group)], shown[std::size_t(column)])
                << "type \"" << types[column] << "\" group " << int(group);
    }
    // Any other text changes nothing.
    for (const char* other : {"4", "0", " 1", "12", "x"}) EXPECT_FALSE(ArrangeFields(other)) << other;
}

// Contract bases are left-padded with zeros to two characters and accepted from 01 to 21.
// Termination bases are padded to three characters and accepted from 001 to 064. A non-digit is
// padded but out of range, and empty input gives no code at all.
TEST(Art62TypingAids, ContractAndTerminationBases) {
    struct Case {
        std::optional<PaddedCode> (*pad)(std::string_view);
        std::string typed;
        std::optional<std::string> text;
        bool inRange;
    };
    const Case cases[] = {
        {PadContractBasis, "7", "07", true},
        {PadContractBasis, "1", "01", true},
        {PadContractBasis, "18", "18", true},
        {PadContractBasis, "19", "19", true},
        {PadContractBasis, "21", "21", true},
        {PadContractBasis, "22", "22", false},
        {PadContractBasis, "0", "00", false},
        {PadContractBasis, "x", "0x", false},
        {PadContractBasis, "", std::nullopt, false},
        {PadTerminationBasis, "5", "005", true},
        {PadTerminationBasis, "12", "012", true},
        {PadTerminationBasis, "064", "064", true},
        {PadTerminationBasis, "65", "065", false},
        {PadTerminationBasis, "0", "000", false},
        {PadTerminationBasis, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // pad points at one of the two padding functions, so both run through the same loop.
        const std::optional<PaddedCode> padded = c.pad(c.typed);
        ASSERT_EQ(padded.has_value(), c.text.has_value()) << c.typed;
        if (!padded) continue;
        EXPECT_EQ(padded->text, *c.text) << c.typed;
        EXPECT_EQ(padded->inRange, c.inRange) << c.typed;
    }
}

TEST(Art62TypingAids, NameBoxHoldsSixtyCharacters) {
    // Thirty-five ASCII letters and thirty-five Cyrillic letters, each one byte in Cp1251, give a
    // 70-byte name.
    const Cp1251 long70 = W(std::string(35, 'a') + "ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ");
    ASSERT_EQ(long70.size(), 70u);
    // The box keeps the first 60 bytes. Shorter names and the empty name pass through unchanged.
    EXPECT_EQ(NameForBox(long70), long70.substr(0, 60));
    EXPECT_EQ(NameForBox(W("Счетоводител")), W("Счетоводител"));
    EXPECT_EQ(NameForBox(""), "");
}

// The boxes hold years, months and days. All pads every box to two digits once any is filled,
// while MonthsAndDays leaves the years box as typed. Three empty boxes stay empty under both.
TEST(Art62Periods, Padding) {
    using Boxes = std::array<Cp1251, 3>;
    struct Case {
        Boxes typed;
        PeriodPadding padding;
        Boxes padded;
    };
    const Case cases[] = {
        {{"2", "3", ""}, PeriodPadding::All, {"02", "03", "00"}},
        {{"2", "3", ""}, PeriodPadding::MonthsAndDays, {"2", "03", "00"}},
        {{"", "", "5"}, PeriodPadding::All, {"00", "00", "05"}},
        {{"", "", "5"}, PeriodPadding::MonthsAndDays, {"", "00", "05"}},
        {{"12", "11", "30"}, PeriodPadding::All, {"12", "11", "30"}},
        {{"", "", ""}, PeriodPadding::All, {"", "", ""}},
        {{"", "", ""}, PeriodPadding::MonthsAndDays, {"", "", ""}},
    };
    for (const Case& c : cases) {
        Boxes boxes = c.typed;
        PadPeriod(boxes, c.padding);
        EXPECT_EQ(boxes, c.padded) << c.typed[0] << "|" << c.typed[1] << "|" << c.typed[2];
    }
}

TEST(Art62Values, CollectedFromTheScreen) {
    // List boxes hold their code followed by text, and collection keeps the leading code. Field 0
    // is dropped, and fields 11, 13, 17, 20 and 32, the groups hidden for document type 1 in the
    // arrangement test, come back empty.
    Art62Screen screen = Screen({{"0", "junk"},   {"1", "01 - трудово"}, {"2", "0 редовни"},
                                 {"3", "1x"},     {"4", "121759222"},   {"5", "7501020018"},
                                 {"6", "ЕГН"},    {"7", "Иван"},        {"11", "123"},
                                 {"12", "07"},    {"13", "R1"},         {"17", "A17"},
                                 {"20", "P20"},   {"23", "2"},          {"30", "stale"},
                                 {"32", "010101"}, {"33", "1 - да"},     {"23A", "40"},
                                 {"16A", "02.03.2025"}});
    // The service period boxes replace field 30's stale text. Padded under All, they join as
    // "020300".
    screen.service = {"2", "3", ""};
    const RecordValues v = CollectRecordValues(screen, PeriodPadding::All);
    ASSERT_EQ(v.size(), std::size_t(Art62ValueCount));
    const std::pair<int, std::string> expected[] = {
        {0, ""},       {1, "01"},         {2, "0"},  {3, "1"},           {4, "121759222"},
        {5, "7501020018"}, {6, "0"},      {7, "Иван"}, {11, ""},         {12, "07"},
        {13, ""},      {17, ""},          {20, ""},  {23, "2"},          {30, "020300"},
        {31, ""},      {32, ""},          {33, "1"}, {34, "40"},         {35, "02.03.2025"},
    };
    for (const auto& [index, value] : expected) EXPECT_EQ(v[std::size_t(index)], W(value)) << index;
    // The boxes are left padded, so that what is stored is what was checked.
    EXPECT_EQ(screen.service, (std::array<Cp1251, 3>{"02", "03", "00"}));
    EXPECT_EQ(screen.nonService, (std::array<Cp1251, 3>{"", "", ""}));

    // Leaving the window or cancelling leaves the years as typed.
    Art62Screen leaving = Screen({});
    leaving.service = {"2", "3", ""};
    leaving.nonService = {"", "", "4"};
    // MonthsAndDays leaves the years box alone. The service period {"2","3",""} becomes
    // "2"+"03"+"00" = "20300", and the non-service period {"","","4"} becomes ""+"00"+"04" =
    // "0004".
    const RecordValues l = CollectRecordValues(leaving, PeriodPadding::MonthsAndDays);
    EXPECT_EQ(l[30], "20300");
    EXPECT_EQ(l[31], "0004");
}

// Only the exact list texts ЕГН and ЛНЧ map to kinds 0 and 2. Bare codes and a lowercase text give
// an empty kind.
TEST(Art62Values, PersonalNumberKindFromItsList) {
    const std::pair<std::string, std::string> cases[] = {
        {"ЕГН", "0"}, {"ЛНЧ", "2"}, {"", ""}, {"0", ""}, {"2", ""}, {"егн", ""},
    };
    for (const auto& [listText, kind] : cases) {
        Art62Screen screen = Screen({{"6", listText}});
        EXPECT_EQ(CollectRecordValues(screen, PeriodPadding::All)[6], kind) << listText;
    }
}

TEST(Art62Rules, WhatNewRecordsCopiesAndCorrectionsTake) {
    auto names = [](const std::vector<const char*>& columns) {
        return std::vector<std::string>(columns.begin(), columns.end());
    };
    // A new record starts with only the employer's id in F4 and its kind in F4A.
    const ColumnValues fresh = NewRecordValues("121759222", "1");
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(std::string(fresh[0].first) + "=" + fresh[0].second, "F4=121759222");
    EXPECT_EQ(std::string(fresh[1].first) + "=" + fresh[1].second, "F4A=1");
    // A copy is a new notification: nothing of its source's sending.
    EXPECT_EQ(names(CopyClearedColumns()),
              (std::vector<std::string>{"ErrLine", "ErrFlag", "ErrCodes", "IntID", "Exported",
                                        "DateTime", "Filename"}));
    // Only a deletion empties the classifier codes and their names.
    for (const char* code : {"", "0", "1", " 2", "02"})
        EXPECT_TRUE(ColumnsClearedByCorrection(code).empty()) << code;
    // The occupation, activity and settlement codes are cleared together with their name columns.
    EXPECT_EQ(names(ColumnsClearedByCorrection("2")),
              (std::vector<std::string>{"F19", "F19A", "F21", "F21A", "F22", "F22A"}));
    // The personal-number kind list and the stored kind.
    EXPECT_EQ(PersonKindPlace("0"), 0);
    EXPECT_EQ(PersonKindPlace("2"), 1);
    for (const char* kind : {"", "1", " 0", "00"}) EXPECT_EQ(PersonKindPlace(kind), std::nullopt);
    EXPECT_STREQ(PersonKindOfPlace(0), "0");
    EXPECT_STREQ(PersonKindOfPlace(1), "2");
}

TEST(Art62Values, YearCheck) {
    const int year = 2025;
    struct Case {
        std::map<std::string, std::string> dates;
        std::vector<int> bad;
    };
    // With year 2025, 1985 is 40 years back and passes, while 1984 fails. Future years pass. A
    // year part that is not four digits fails, but a date with no year part at all, or an empty
    // one, does not. Bad fields are reported in the order 10, 15, 26, 16, whatever order they were
    // set in.
    const Case cases[] = {
        {{{"10", "01.02.1985"}}, {}},            // 40 years back
        {{{"10", "31.12.1984"}}, {10}},          // 41
        {{{"10", "01.02.2030"}}, {}},
        {{{"10", "01.02.985"}}, {10}},           // three digits
        {{{"10", "1.2.2025"}}, {10}},            // the year part is "25"
        {{{"10", "01.02.20x5"}}, {10}},
        {{{"10", "01.02."}}, {}},                // no year part at all
        {{{"10", "01.02"}}, {}},
        {{{"10", ""}}, {}},
        {{{"10", "01.02.2025 "}}, {}},
        // Looked at in the order 10, 15, 26, 16; 14, 28, 29 and 16A are not.
        {{{"16", "01.01.1900"}, {"26", "01.01.1900"}, {"15", "01.01.1900"}, {"10", "01.01.1900"}},
         {10, 15, 26, 16}},
        {{{"16", "01.01.1900"}, {"15", "01.01.1900"}}, {15, 16}},
        {{{"14", "01.01.1900"}, {"28", "01.01.1900"}, {"29", "01.01.1900"}, {"16A", "01.01.1900"}},
         {}},
    };
    for (const Case& c : cases) {
        Art62Screen screen = Screen(c.dates);
        EXPECT_EQ(BadYearFields(screen.fields, year), c.bad) << c.dates.begin()->second;
    }
    // A short list reads as empty fields.
    EXPECT_EQ(BadYearFields(RecordValues(11, ""), year), std::vector<int>{});
}

TEST(Art62Values, DuplicateSearchText) {
    Art62Screen screen = Screen({{"1", "01"}, {"2", "0"}, {"3", "1"}, {"4", "121759222"},
                                 {"5", "7501020018"}, {"6", "ЕГН"}, {"12", "07"}});
    const RecordValues v = CollectRecordValues(screen, PeriodPadding::All);
    // Fields 1, 2, 3, 5 and 12 are joined without separators: "01"+"0"+"1"+"7501020018"+"07" makes
    // 16 characters. The employer id and the personal-number kind are not part of it.
    EXPECT_EQ(DuplicateSearchText(v), "0101750102001807");
    EXPECT_EQ(DuplicateSearchText(v).size(), 16u);
}

}  // namespace
}  // namespace rvm
