/*
 * Tests the checks run while an Art. 62 notice is entered: duplicate detection against the notice
 * table, the verdicts before storing, cancelling and leaving the window, classifier code name
 * lookups, and the search for an earlier record of the same person. Each fixture test gets a
 * temporary data folder whose empty Art. 62 table is created in SetUp and filled through Add.
 * Every check call receives an Art62Checks built from that folder, the shipped classifier
 * database, a fixed year, the record number the window is on and the fixture's DuplicateIndex.
 * Cases are tables of field changes laid over one complete conclusion notice, turned into
 * RecordValues by Values.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/art62/entry_checks.h"
#include "core/art62/entry_rules.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/dbf/dbf_table.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"
#include "core/validation/error_catalogue.h"
#include "support/error_text.h"
#include "support/notification_files.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

using test::Row;

// Converts a UTF-8 literal to Cp1251, so that expectations compare in the same encoding as the
// values the checks return.
Cp1251 W(const std::string& utf8) { return Utf8ToCp1251(utf8); }

// Forty years back is then still within what the validator accepts for
// field 10 (1990 onwards).
const int kYear = 2030;

// A complete conclusion notice as the window collects it, by printed field
// name ("23A" is index 34), UTF-8.
std::map<std::string, std::string> Conclusion() {
    // Fields 1 to 5 and 12 here match TableRow("7501020018", "01"), so a table holding that row
    // makes the unchanged notice a duplicate. The 2025 dates in 10 and 14 lie within the 40 years
    // allowed back from kYear.
    return {{"1", "01"},         {"2", "0"},          {"3", "1"},       {"4", "121759222"},
            {"5", "7501020018"}, {"6", "0"},          {"7", "Иван"},    {"8", "Петров"},
            {"9", "Иванов"},     {"10", "01.02.2025"}, {"12", "01"},    {"14", "03.02.2025"},
            {"18", "1500.00"},   {"19", "24116004"},  {"21", "6920"},   {"22", "68134"},
            {"23", "1"},         {"23A", "8"},        {"24", "20"},     {"33", "0"}};
}

// Takes fields by value so that changes can be laid over a copy without touching the caller's map.
// A change with an empty text still writes the field, which is how cases blank a required field.
RecordValues Values(std::map<std::string, std::string> fields,
                    const std::map<std::string, std::string>& changes = {}) {
    for (const auto& [k, v] : changes) fields[k] = v;
    // Every slot starts empty, so fields not named stay empty. std::stoi throws on a name that is
    // not a number, and at() throws on an index past Art62ValueCount.
    RecordValues values(Art62ValueCount);
    // "23A" and "16A" have no number of their own and take slots 34 and 35. For example, "23A" =
    // "8" lands in values[34].
    for (const auto& [field, value] : fields)
        values.at(field == "23A" ? 34 : field == "16A" ? 35 : std::stoi(field)) = W(value);
    return values;
}

// The table row of a notice: its key columns and what tells rows apart.
Row TableRow(const std::string& personalNumber, const std::string& basis, bool exported = false,
             const std::string& firstName = "Иван") {
    // Columns F1 to F4 always carry Conclusion's fields 1 to 4. Rows therefore differ from the
    // notice only in personal number, basis, first name and export flag.
    Row row = {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "121759222"},
               {"F5", personalNumber}, {"F7", firstName}, {"F12", basis}};
    // The EXPORTED column is written only for exported rows; other rows leave it unset.
    if (exported) row.push_back({"EXPORTED", "1"});
    return row;
}

// A data folder with an Art. 62 table of the given rows, and the shipped
// classifier database.
class EntryChecksTest : public ::testing::Test {
protected:
    // Runs before each test, so even the empty-table tests find a table file with the Art. 62
    // columns.
    void SetUp() override { test::CreateTable(Table(), Art62FieldSpecs()); }
    std::string DataDir() const { return dir_.Path().string() + "/"; }
    std::string Table() const { return dir_.File(Art62TableName); }
    void Add(const std::vector<Row>& rows) {
        for (const Row& row : rows) test::AddRow(Table(), row);
    }
    // recNo is the record the window is on. A number past the last row, such as 7 after six rows,
    // stands for a record not yet in the table.
    Art62Checks Checks(std::uint32_t recNo) {
        return {DataDir(), classifiers_, kYear, recNo, duplicates_};
    }

    test::TempDir dir_;
    // Opened from the shipped database. Tests that need an unreadable one build their own
    // ClassifierDb at a path where no file exists.
    ClassifierDb classifiers_{test::DistData("NKPD2006.db")};
    DuplicateIndex duplicates_;
};

TEST_F(EntryChecksTest, PendingDuplicates) {
    // Rows 1 and 3 carry the notice's key. Row 2 is another person, row 4 has a five-digit number,
    // and rows 5 and 6 are exported, row 6 also under basis 07.
    Add({TableRow("7501020018", "01"), TableRow("8001010013", "01"),
         TableRow("7501020018", "01"), TableRow("12345", "01"), TableRow("6601010011", "01", true),
         TableRow("7501020018", "07", true)});
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        std::uint32_t recNo;
        bool duplicate;
    };
    const Case cases[] = {
        // Rows 1 and 3 share a key: the later one is told about the first,
        // the first, being edited, about nobody; a new record about row 1.
        {"the later of two", {}, 3, true},
        {"the first of two", {}, 1, false},
        {"a new record", {}, 7, true},
        {"another person", {{"5", "8001010013"}}, 1, true},
        {"itself alone", {{"5", "8001010013"}}, 2, false},
        {"another basis", {{"12", "02"}}, 7, false},
        {"another correction code", {{"2", "1"}}, 7, false},
        {"another document type", {{"3", "2"}}, 7, false},
        // Exported rows are not in the index.
        {"only an exported row", {{"5", "6601010011"}}, 7, false},
        {"only an exported row with the basis", {{"12", "07"}}, 7, false},
        // A shorter personal number leaves blanks inside the stored key,
        // which the joined texts do not have.
        {"a shorter personal number", {{"5", "12345"}}, 7, false},
    };
    // Each case lays its changes over the conclusion and asks about record recNo. For example,
    // "another person" at record 1 matches row 2 (8001010013), while at record 2 that row is the
    // only match and counts as itself.
    for (const Case& c : cases)
        EXPECT_EQ(IsPendingDuplicate(Values(Conclusion(), c.changes), Checks(c.recNo)), c.duplicate)
            << c.what;
}

TEST_F(EntryChecksTest, EmptyTableAndDeletedRowsHoldNoDuplicates) {
    // No rows at all yields no duplicate.
    EXPECT_FALSE(IsPendingDuplicate(Values(Conclusion()), Checks(1)));
    Add({TableRow("7501020018", "01")});
    // Row 1 matches the notice, and record 2 is not row 1, so it counts.
    EXPECT_TRUE(IsPendingDuplicate(Values(Conclusion()), Checks(2)));
    {
        // The block ends the table object's life before the next check reads the table, and that
        // check must skip the row marked deleted.
        dbf::DbfTable t(Table(), dbf::TableAccess::ReadWrite);
        t.Go(1);
        t.Delete();
    }
    EXPECT_FALSE(IsPendingDuplicate(Values(Conclusion()), Checks(2)));
}

TEST_F(EntryChecksTest, StoreVerdictsInTheirOrder) {
    Add({TableRow("7501020018", "01")});
    // The expected Incomplete message is catalogue code 40's text followed by two spaces and a
    // carriage return, the separator used after each code's message.
    const std::string noFamilyName = std::string(ErrorCatalogue(40).message) + "  \r";
    const std::string badYear = "Невалидна година  ... ";
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        StoreVerdict verdict;
        std::string caption, message;
    };
    // All cases run as record 2 against row 1. With kYear 2030, 1990 is 40 years back and passes,
    // so the duplicate shows; 31.12.1989 is 41 years back and yields BadYear even though field 14
    // is in 1990.
    const Case cases[] = {
        // Duplicate, incomplete and with a year long past: the year first.
        {"all three", {{"9", ""}, {"10", "01.02.1989"}, {"14", "01.02.1989"}},
         StoreVerdict::BadYear, "Грешка", badYear},
        {"40 years back", {{"10", "01.01.1990"}, {"14", "03.02.1990"}}, StoreVerdict::Duplicate,
         "Предупреждение", kArt62Duplicate},
        {"41 years back", {{"10", "31.12.1989"}, {"14", "03.02.1990"}}, StoreVerdict::BadYear,
         "Грешка", badYear},
        {"incomplete and duplicate", {{"9", ""}}, StoreVerdict::Incomplete, "Задължителни полета",
         noFamilyName},
        {"duplicate", {}, StoreVerdict::Duplicate, "Предупреждение", kArt62Duplicate},
        {"complete", {{"5", "8001010013"}}, StoreVerdict::Store, "", ""},
    };
    for (const Case& c : cases) {
        // Only Store comes with an empty caption and message; each other verdict brings the
        // window's caption and text.
        const StoreCheck check = CheckBeforeStore(Values(Conclusion(), c.changes), Checks(2));
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.caption, c.caption) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
    }
    // Each code's message on its own line, in the validator's order.
    const StoreCheck two =
        CheckBeforeStore(Values(Conclusion(), {{"5", "8001010013"}, {"7", "Ivan"}, {"9", ""}}),
                         Checks(2));
    // The other personal number removes the duplicate, and the two changes yield codes 8 and 40.
    // Their messages are joined in that order, each ended by two spaces and a carriage return.
    EXPECT_EQ(two.verdict, StoreVerdict::Incomplete);
    EXPECT_EQ(two.message,
              std::string(ErrorCatalogue(8).message) + "  \r" + noFamilyName);
    // The boxes of those messages, for the window to go to the first.
    EXPECT_EQ(two.faultyControls, (std::vector<std::string>{"DBEdit3", "DBEdit5"}));
}

// Codes 5 and 36 both name DBEdit2, which appears once. Code 0 names no control and is dropped.
// The order follows each control's first code in the list.
TEST(Art62FaultyControls, NamedByTheCatalogue) {
    // Personal number twice (5, 36), the kind list, a list, an unknown code.
    EXPECT_EQ(ControlsOfErrorCodes("5,37,36,1,0"),
              (std::vector<std::string>{"DBEdit2", "ComboBox1", "DBComboBox2"}));
    // An empty code list gives no controls rather than one lookup of an empty code.
    EXPECT_EQ(ControlsOfErrorCodes(""), std::vector<std::string>{});
}

// No NKPD2006.db exists in the fresh temporary folder, so this database cannot be read.
TEST_F(EntryChecksTest, StoringNeedsTheClassifiers) {
    ClassifierDb missing(dir_.File("NKPD2006.db"));
    const Art62Checks checks{DataDir(), missing, kYear, 1, duplicates_};
    // Without the year fault, the store check reaches the classifiers and throws Error.
    EXPECT_THROW(CheckBeforeStore(Values(Conclusion()), checks), Error);
    // A wrong year is told without them.
    EXPECT_EQ(CheckBeforeStore(Values(Conclusion(), {{"10", "01.01.1900"}}), checks).verdict,
              StoreVerdict::BadYear);
}

// Leaving field 12 takes as in range exactly the bases the record check
// accepts; a basis it calls out of range opens the pick list again.
TEST_F(EntryChecksTest, ContractBasisExitRuleAgreesWithTheRecordCheck) {
    // Bases 0 to 25 lie on both sides of the accepted range, so both outcomes are compared.
    for (int n = 0; n <= 25; ++n) {
        const std::optional<PaddedCode> padded = PadContractBasis(std::to_string(n));
        ASSERT_TRUE(padded) << n;
        std::string codes;
        ValidateRecord(NotificationKind::Art62, Values(Conclusion(), {{"12", padded->text}}),
                       classifiers_, {}, codes);
        // The validator's codes are comma separated. Wrapping them in commas lets ",11," match a
        // first or last code but not 110 or 211.
        const bool refused = ("," + codes + ",").find(",11,") != std::string::npos;
        // Code 11 is taken as the record check refusing the basis. The pad's inRange must be its
        // exact opposite for every n.
        EXPECT_EQ(padded->inRange, !refused) << "basis " << n << ", codes " << codes;
    }
}

TEST_F(EntryChecksTest, CancelVerdicts) {
    // Two identical rows, so record 2 has row 1 as its duplicate.
    Add({TableRow("7501020018", "01"), TableRow("7501020018", "01")});
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        bool storedPending;
        CancelVerdict verdict;
        int badYears;
    };
    // When nothing pending is stored, cancelling asks nothing even with a blank family name and
    // year 1900. A stored duplicate is offered for deletion with no bad years reported although
    // field 10 holds 1900. Field 15's two-digit year "84" also counts as wrong.
    const Case cases[] = {
        {"a new or exported record", {{"9", ""}, {"10", "01.01.1900"}}, false,
         CancelVerdict::Cancel, 0},
        {"a duplicate", {{"9", ""}, {"10", "01.01.1900"}}, true,
         CancelVerdict::OfferDeleteDuplicate, 0},
        {"complete", {{"5", "8001010013"}}, true, CancelVerdict::Cancel, 0},
        {"incomplete", {{"5", "8001010013"}, {"9", ""}}, true,
         CancelVerdict::OfferDeleteIncomplete, 0},
        // Every wrong year is told.
        {"two wrong years", {{"5", "8001010013"}, {"10", "01.01.1900"}, {"15", "01.01.84"}}, true,
         CancelVerdict::OfferDeleteIncomplete, 2},
        {"one wrong year, complete otherwise", {{"5", "8001010013"}, {"10", "01.01.1984"}}, true,
         CancelVerdict::OfferDeleteIncomplete, 1},
    };
    for (const Case& c : cases) {
        const CancelCheck check =
            CheckBeforeCancel(Values(Conclusion(), c.changes), Checks(2), c.storedPending);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.badYears, c.badYears) << c.what;
    }
}

TEST_F(EntryChecksTest, ExitVerdicts) {
    // Record 2 under check is a duplicate of row 1 unless its personal number is changed.
    Add({TableRow("7501020018", "01")});
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        bool editing;
        ExitVerdict verdict;
    };
    const Case cases[] = {
        {"browsing", {{"9", ""}}, false, ExitVerdict::Close},
        {"a duplicate", {{"9", ""}}, true, ExitVerdict::Duplicate},
        {"complete", {{"5", "8001010013"}}, true, ExitVerdict::StoreAndClose},
        {"incomplete", {{"5", "8001010013"}, {"9", ""}}, true, ExitVerdict::OfferDelete},
    };
    // While browsing, even an incomplete record closes the window. While editing, a duplicate is
    // reported before its blank family name, which would otherwise offer deletion.
    for (const Case& c : cases)
        EXPECT_EQ(CheckExit(Values(Conclusion(), c.changes), Checks(2), c.editing), c.verdict)
            << c.what;
    // An empty new record.
    EXPECT_EQ(CheckExit(RecordValues(Art62ValueCount), Checks(2), true), ExitVerdict::OfferDelete);
}

// Runs without the fixture, opening the shipped classifier database directly.
TEST(Art62CodeNames, Lookups) {
    ClassifierDb db(test::DistData("NKPD2006.db"));
    struct Case {
        CodeBox box;
        std::string code;
        std::string name;
        std::string warning;
    };
    // A known code yields its name cut to 60 characters. An unknown code yields an empty name and
    // the box's warning, and so does the seven-digit occupation code. An empty code yields
    // neither.
    const Case cases[] = {
        {CodeBox::Occupation, "24116004", "Счетоводител", ""},
        // 71 characters in the list.
        {CodeBox::Occupation, "11127056",
         "Ръководител на задгранично представителство по чл. 23, ал. 1", ""},
        {CodeBox::Occupation, "99999999", "", "Невалиден код по НКПД ...    "},
        {CodeBox::Occupation, "2411600", "", "Невалиден код по НКПД ...    "},
        {CodeBox::Activity, "6920", "Счетоводни и одиторски дейности; данъчни консултации", ""},
        {CodeBox::Activity, "0111",
         "Отглеждане на зърнени (без ориз) и бобови растения и маслода", ""},
        {CodeBox::Activity, "9999", "", "Невалиден код по КИД ...    "},
        {CodeBox::Settlement, "68134", "гр.София,общ.Столична,обл.София (столица)", ""},
        {CodeBox::Settlement, "99999", "", "Невалиден код по ЕКАТТЕ ...    "},
        {CodeBox::Occupation, "", "", ""},
        {CodeBox::Activity, "", "", ""},
        {CodeBox::Settlement, "", "", ""},
    };
    for (const Case& c : cases) {
        const CodeName found = LookupCodeName(c.box, c.code, db);
        EXPECT_EQ(found.name, W(c.name)) << c.code;
        // Every returned name must fit the 60-character name box, including the 71-character
        // occupation name.
        EXPECT_LE(found.name.size(), 60u) << c.code;
        EXPECT_EQ(found.warning, c.warning) << c.code;
    }

    // A database that cannot be read is an error, not an unknown code; an
    // empty box does not need it.
    test::TempDir dir;
    ClassifierDb missing(dir.File("NKPD2006.db"));
    for (CodeBox box : {CodeBox::Occupation, CodeBox::Activity, CodeBox::Settlement}) {
        EXPECT_THROW(LookupCodeName(box, "68134", missing), Error);
        // An empty code returns before the database is touched, so the missing file raises
        // nothing.
        EXPECT_EQ(LookupCodeName(box, "", missing).warning, "");
    }
}

// Reuses the fixture's folder and table under its own suite name.
class LatestPersonTest : public EntryChecksTest {};

TEST_F(LatestPersonTest, TheLaterOfTwoRecordsWins) {
    auto person = [](const std::string& number, const std::string& kind, const std::string& first,
                     const std::string& middle, const std::string& family) {
        return Row{{"F5", number}, {"F6", kind}, {"F7", first}, {"F8", middle}, {"F9", family}};
    };
    // 7501020018 appears in rows 2, 4 and 7, and 8001010013 in rows 3 and 5. The walk from the end
    // must settle on the latest row still present.
    Add({person("5501010010", "2", "Стоян", "", "Първи"),
         person("7501020018", "0", "Иван", "Петров", "Иванов"),
         person("8001010013", "0", "Мария", "Георгиева", "Петрова"),
         person("7501020018", "2", "Иван", "Петров", "Стоянов"),
         person("8001010013", "1", "Мария", "Иванова", "Петрова"),
         person("6601010011", "", "Петър", "", "Колев"),
         person("7501020018", "0", "Изтрит", "", "Ред")});
    {
        // Marking row 7 deleted makes row 4, not row 7, the latest record of 7501020018.
        dbf::DbfTable t(Table(), dbf::TableAccess::ReadWrite);
        t.Go(7);
        t.Delete();
    }
    struct Case {
        std::string number;
        std::optional<std::vector<std::string>> found;  // names and kind
        // With the default 0 no record is skipped.
        std::uint32_t ownRecNo = 0;  // the record being filled in
    };
    // Blanks around the number are ignored. A nine-digit prefix finds nothing, so only whole
    // numbers match. Kinds 1 and empty come back as an empty kind. With ownRecNo 4, record 4 is
    // passed over and record 2 answers.
    const Case cases[] = {
        {"7501020018", std::vector<std::string>{"Иван", "Петров", "Стоянов", "2"}},
        {"  7501020018 ", std::vector<std::string>{"Иван", "Петров", "Стоянов", "2"}},
        // A kind other than 0 or 2 is not taken over.
        {"8001010013", std::vector<std::string>{"Мария", "Иванова", "Петрова", ""}},
        {"6601010011", std::vector<std::string>{"Петър", "", "Колев", ""}},
        // The walk reaches the first record.
        {"5501010010", std::vector<std::string>{"Стоян", "", "Първи", "2"}},
        {"750102001", std::nullopt},
        {"1111111111", std::nullopt},
        // The record in the window, stored with its names still empty when a
        // date was picked, does not answer for itself.
        {"7501020018", std::vector<std::string>{"Иван", "Петров", "Иванов", "0"}, 4},
    };
    for (const Case& c : cases) {
        // The result's names are Cp1251 and are converted back to UTF-8 for the comparison; idKind
        // is compared as stored.
        const std::optional<EarlierPerson> p = FindLatestPerson(DataDir(), c.number, c.ownRecNo);
        ASSERT_EQ(p.has_value(), c.found.has_value()) << c.number;
        if (!p) continue;
        EXPECT_EQ((std::vector<std::string>{Cp1251ToUtf8(p->firstName), Cp1251ToUtf8(p->middleName),
                                            Cp1251ToUtf8(p->familyName), p->idKind}),
                  *c.found)
            << c.number;
    }
}

TEST_F(LatestPersonTest, LeavingThePersonalNumberFillsOnlyAnUntypedName) {
    // Row 1 has kind 2, which is taken over. Row 2 has kind 1 and no F8.
    Add({{{"F5", "7501020018"}, {"F6", "2"}, {"F7", "Иван"}, {"F8", "Петров"}, {"F9", "Иванов"}},
         {{"F5", "6601010011"}, {"F6", "1"}, {"F7", "Петър"}, {"F9", "Колев"}}});
    auto texts = [](const ColumnValues& values) {
        std::vector<std::string> out;
        for (const auto& [column, value] : values)
            out.push_back(std::string(column) + "=" + Cp1251ToUtf8(value));
        return out;
    };
    // Record 3 is the one in the window. The answer lists F7, F8 and F9, then F6 only when the
    // kind is 0 or 2.
    EXPECT_EQ(texts(NamesOfEarlierPerson(DataDir(), "7501020018", false, 3)),
              (std::vector<std::string>{"F7=Иван", "F8=Петров", "F9=Иванов", "F6=2"}));
    // A kind other than 0 or 2 is not taken over.
    EXPECT_EQ(texts(NamesOfEarlierPerson(DataDir(), "6601010011", false, 3)),
              (std::vector<std::string>{"F7=Петър", "F8=", "F9=Колев"}));
    // A name already typed, the record itself, an unknown person: nothing.
    EXPECT_TRUE(NamesOfEarlierPerson(DataDir(), "7501020018", true, 3).empty());
    // Row 1 is the only record of that person, and it is the record asking, so there is nothing to
    // fill in.
    EXPECT_TRUE(NamesOfEarlierPerson(DataDir(), "7501020018", false, 1).empty());
    EXPECT_TRUE(NamesOfEarlierPerson(DataDir(), "1111111111", false, 3).empty());
}

TEST_F(LatestPersonTest, EmptyTableOrNoTable) {
    // An empty table answers with no person rather than an error.
    EXPECT_FALSE(FindLatestPerson(DataDir(), "7501020018"));
    Add({{{"F5", "7501020018"}, {"F7", "Иван"}}});
    {
        dbf::DbfTable t(Table(), dbf::TableAccess::ReadWrite);
        t.Go(1);
        t.Delete();
    }
    EXPECT_FALSE(FindLatestPerson(DataDir(), "7501020018"));
    test::TempDir empty;
    // A folder without the table throws Error, unlike an empty table.
    EXPECT_THROW(FindLatestPerson(empty.Path().string() + "/", "7501020018"), Error);
}

}  // namespace
}  // namespace rvm
