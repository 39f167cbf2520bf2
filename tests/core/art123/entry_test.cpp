// The rules of the Art. 123 entry window on a real data folder: the header
// of a batch and the rows it spreads to, the values the validator gets, the
// store, cancel and exit verdicts with the control to focus, and the
// duplicate control over pending rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/art123/entry_checks.h"
#include "core/art123/entry_rules.h"
#include "core/base/data_files.h"
#include "core/dbf/dbf_table.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"
#include "core/validation/error_catalogue.h"
#include "core/xml/export_marks.h"
#include "support/notification_files.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "support/tables.h"

namespace rvm {
namespace {

using test::Row;
using V = std::vector<std::string>;

Cp1251 W(const std::string& utf8) { return Utf8ToCp1251(utf8); }

const char* kActive = "121759222";
const char* kPrevious = "831826256";

// A pending row of the batch about `person`, as the window stores it.
Row Person(const std::string& person, const std::string& f2 = "0", bool exported = false) {
    Row row = {{"F1", "01"},        {"F2", f2},           {"F3", "1"},
               {"F4", kPrevious},   {"F5", kActive},      {"F6", person},
               {"F7", "0"},         {"F8", "Иван"},       {"F10", "Иванов"},
               {"F11", "05.01.2019"}, {"F12", "01"},      {"F13", "01.02.2025"},
               {"F14", "68134"}};
    if (exported) row.insert(row.end(), {{"EXPORTED", "1"}, {"INTID", "00007"}});
    return row;
}

// What the window shows for a complete notification about `person`.
Art123Screen Screen(const std::string& person,
                    const std::map<std::string, std::string>& changes = {}) {
    std::map<std::string, std::string> f = {
        {"1", "01"},    {"2", "0"},          {"3", "1"},        {"4", kPrevious},
        {"5", kActive}, {"6", person},       {"7", "0"},        {"8", "Иван"},
        {"9", ""},      {"10", "Иванов"},    {"11", "05.01.2019"}, {"12", "01"},
        {"13", "01.02.2025"}, {"14", "68134"}};
    for (const auto& [k, v] : changes) f[k] = v;
    return {{W(f["1"]), W(f["2"]), W(f["3"]), W(f["4"]), W(f["13"]), W(f["5"])},
            W(f["6"]),
            W(f["7"]),
            W(f["8"]),
            W(f["9"]),
            W(f["10"]),
            W(f["11"]),
            W(f["12"]),
            W(f["14"])};
}

// A program folder with an Art. 123 table of the given rows and the shipped
// classifier database.
class Art123EntryTest : public ::testing::Test {
protected:
    void Add(const std::vector<Row>& rows) {
        std::filesystem::remove(Table());
        test::CreateTable(Table(), Art123FieldSpecs());
        for (const Row& row : rows) test::AddRow(Table(), row);
    }
    std::string Table() const { return p_.Data(Art123TableName); }
    V Column(const char* column) const { return test::ColumnOf(Table(), column); }
    void Delete(std::uint32_t row) {
        dbf::DbfTable t(Table(), dbf::TableAccess::ReadWrite);
        t.Go(row);
        t.Delete();
    }
    Art123Checks Checks(std::uint32_t recNo, bool editingStored) {
        return {p_.folders.DataDir(), classifiers_, recNo, editingStored, duplicates_};
    }

    test::ProgramFolder p_;
    ClassifierDb classifiers_{test::DistData("NKPD2006.db")};
    DuplicateIndex duplicates_;
};

// A changed header value goes into the pending rows after the last exported
// one; a pending row before it belongs to an earlier batch and keeps its
// value, and so do the exported rows and a deleted row.
TEST_F(Art123EntryTest, ChangedHeaderSpreadsOverTheBatchOnly) {
    Add({Person("7501020018"), Person("8001010013", "0", true), Person("6601010011"),
         Person("9203151236"), Person("7501020018"), Person("8001010013")});
    Delete(4);
    EXPECT_EQ(BatchRows(p_.folders), (std::vector<std::uint32_t>{3, 5, 6}));
    EXPECT_EQ(SpreadOverBatch(p_.folders, Art123HeaderField::F2, "1"),
              (std::vector<std::uint32_t>{3, 5, 6}));
    EXPECT_EQ(SpreadOverBatch(p_.folders, Art123HeaderField::F13, "02.02.2025"),
              (std::vector<std::uint32_t>{3, 5, 6}));
    {
        dbf::DbfTable t(Table(), dbf::TableAccess::Read);
        t.ShowDeleted(true);
        V f2, f13;
        for (t.GotoTop(); !t.Eof(); t.Next()) {
            f2.push_back(t.GetFieldString("F2"));
            f13.push_back(t.GetFieldString("F13"));
        }
        EXPECT_EQ(f2, (V{"0", "0", "1", "0", "1", "1"}));
        EXPECT_EQ(f13, (V{"01.02.2025", "01.02.2025", "02.02.2025", "01.02.2025", "02.02.2025",
                          "02.02.2025"}));
    }

    // The last row exported: there is no batch to spread to.
    Add({Person("7501020018"), Person("8001010013", "0", true)});
    EXPECT_TRUE(SpreadOverBatch(p_.folders, Art123HeaderField::F2, "2").empty());
    EXPECT_EQ(Column("F2"), (V{"0", "0"}));
}

// A row of the batch held by another copy of the program: the store's
// message and no row changed; once it lets go, the spreading goes through.
TEST_F(Art123EntryTest, SpreadingWaitsForARowHeldElsewhere) {
    Add({Person("7501020018"), Person("8001010013"), Person("6601010011")});
    const std::string before = test::ReadFileBytes(Table());
    {
        test::Peer peer({RVM_PEER, "lock-record", Table(), "2"});
        ASSERT_EQ(peer.ReadLine(), "ready");
        try {
            SpreadOverBatch(p_.folders, Art123HeaderField::F3, "11");
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Record is locked by another user");
        }
        EXPECT_EQ(test::ReadFileBytes(Table()), before);
        EXPECT_EQ(peer.Finish(), 0);
    }
    EXPECT_EQ(SpreadOverBatch(p_.folders, Art123HeaderField::F3, "11").size(), 3u);
    EXPECT_EQ(Column("F3"), (V{"11", "11", "11"}));
}

// The header the window starts with, and what a new row receives: after an
// exported last row a new batch keeps only F4 and F13.
TEST_F(Art123EntryTest, NewRowsTakeTheBatchHeader) {
    Add({});
    EXPECT_EQ(HeaderOfLastRow(p_.folders).relationshipKind, "");
    EXPECT_TRUE(NewRowValues(HeaderOfLastRow(p_.folders), kActive, false).empty());

    Add({Person("7501020018", "2"), Person("8001010013", "1", true)});
    Art123Header header = HeaderOfLastRow(p_.folders);
    EXPECT_EQ(header.correctionCode, "1");
    EXPECT_EQ(header.newEmployer, kActive);
    EXPECT_EQ(header.changeDate, "01.02.2025");
    StartBatchIfExported(header, true);
    using Values = std::vector<std::pair<std::string, Cp1251>>;
    EXPECT_EQ(NewRowValues(header, "999999999", true),
              (Values{{"F1", ""}, {"F2", ""}, {"F3", ""}, {"F4", kPrevious},
                      {"F13", "01.02.2025"}, {"F5", "999999999"}}));

    header = HeaderOfLastRow(p_.folders);
    StartBatchIfExported(header, false);
    EXPECT_EQ(NewRowValues(header, kActive, true)[1], (std::pair<std::string, Cp1251>{"F2", "1"}));
}

// F3 "10" and "11" are checked whole, as the file check reads them from
// the exported file, and pass; the row stores what the list shows.
TEST_F(Art123EntryTest, BasisElevenIsCheckedAndStoredWhole) {
    Add({});
    const Art123Screen screen = Screen("7501020018", {{"3", "11"}});
    const RecordValues values = CollectArt123Values(screen);
    ASSERT_EQ(values.size(), std::size_t(Art123ValueCount));
    EXPECT_EQ(values[3], "11");
    EXPECT_EQ(values[1], "01");
    EXPECT_EQ(values[13], "01.02.2025");

    std::string codes;
    EXPECT_TRUE(ValidateRecord(NotificationKind::Art123, values, classifiers_, {}, codes))
        << codes;
    RecordValues twelve = values;
    twelve[3] = "12";
    EXPECT_FALSE(ValidateRecord(NotificationKind::Art123, twelve, classifiers_, {}, codes));
    EXPECT_EQ(codes, "22");

    const Art123StoreCheck check = CheckArt123BeforeStore(screen, Checks(1, false));
    ASSERT_EQ(check.verdict, Art123StoreVerdict::Store) << check.message;
    using Stored = std::vector<std::pair<std::string, Cp1251>>;
    EXPECT_EQ(check.stored, (Stored{{"F1", "01"},
                                    {"F2", "0"},
                                    {"F3", "11"},
                                    {"F4", kPrevious},
                                    {"F5", kActive},
                                    {"F13", "01.02.2025"},
                                    {"ErrFlag", "0"},
                                    {"ErrLine", "00001"}}));
    EXPECT_EQ(check.settlementName, classifiers_.LookupEkatte("68134"));
    EXPECT_FALSE(check.settlementName->empty());
}

// What the store refuses, with its message and the control the window
// focuses: the first error code's, by the catalogue's kind letter and
// number; equal employers the F4 edit; a duplicate the grid's first column.
TEST_F(Art123EntryTest, StoreVerdictsAndWhereTheFocusGoes) {
    Add({Person("7501020018")});
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        Art123StoreVerdict verdict;
        std::string message;
        Art123Focus focus;
    };
    const std::string required = "Задължително поле [6.ЕГН/ЛНЧ на наетото лице] не е попълнено";
    const Case cases[] = {
        {"no personal number", {{"6", ""}}, Art123StoreVerdict::Incomplete, required + "  \r",
         {Art123Control::Grid, 0}},
        {"a bad date of the change", {{"13", "31.02.2025"}}, Art123StoreVerdict::Incomplete,
         "Некоректна дата на промяна на работодател  \r", {Art123Control::F13Edit, -1}},
        {"a bad correction code", {{"2", "5"}}, Art123StoreVerdict::Incomplete,
         "Недопустима стойност на кода корекция  \r", {Art123Control::F2Combo, -1}},
        {"a bad previous employer", {{"4", "123"}}, Art123StoreVerdict::Incomplete,
         "Некоректен код по БУЛСТАТ на предишен работодател  \r", {Art123Control::F4Edit, -1}},
        {"two faults: the first one's control", {{"8", "Ivan"}, {"7", "5"}},
         Art123StoreVerdict::Incomplete,
         "Некоректен флаг за ЕГН/ЛНЧ  \rНекоректно Име на наетото лице  \r",
         {Art123Control::Grid, 1}},
        // A code whose control this window does not have moves no focus.
        {"no previous employer", {{"4", ""}}, Art123StoreVerdict::Incomplete,
         "Задължително поле [3.БУЛСТАТ на предишен работодател] не е попълнено  \r",
         {Art123Control::None, -1}},
        {"an unknown settlement", {{"14", "99999"}}, Art123StoreVerdict::Incomplete,
         "Некоректен код по ЕКАТТЕ  \r", {Art123Control::None, -1}},
        {"the same employer twice", {{"4", kActive}, {"6", "8001010013"}},
         Art123StoreVerdict::SameEmployers,
         "            Булстатите на \rпредишния и новия работодател   \r      трябва да са "
         "различни",
         {Art123Control::F4Edit, -1}},
        {"a duplicate", {}, Art123StoreVerdict::Duplicate, "Дублиран ЕГН ...   ",
         {Art123Control::Grid, 0}},
    };
    for (const Case& c : cases) {
        const Art123StoreCheck check =
            CheckArt123BeforeStore(Screen("7501020018", c.changes), Checks(2, false));
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.focus.control, c.focus.control) << c.what;
        EXPECT_EQ(check.focus.gridColumn, c.focus.gridColumn) << c.what;
        EXPECT_TRUE(check.stored.empty()) << c.what;
    }
}

// One person once among the pending rows: a second pending row about them
// is refused, the first of two may be edited and stored again, and an
// exported row about them is no obstacle.
TEST_F(Art123EntryTest, DuplicatesAmongPendingRowsOnly) {
    Add({Person("6601010011", "0", true), Person("7501020018"), Person("7501020018"),
         Person("8001010013")});
    struct Case {
        const char* what;
        const char* person;
        std::uint32_t recNo;
        bool editingStored;
        Art123StoreVerdict verdict;
    };
    const Case cases[] = {
        {"a new row", "7501020018", 5, false, Art123StoreVerdict::Duplicate},
        {"the first of two, edited", "7501020018", 2, true, Art123StoreVerdict::Store},
        {"the second of two, edited", "7501020018", 3, true, Art123StoreVerdict::Duplicate},
        {"another person's row taking the number", "7501020018", 4, true,
         Art123StoreVerdict::Duplicate},
        {"a person only in an exported row", "6601010011", 5, false, Art123StoreVerdict::Store},
        {"a person of no row", "9203151236", 5, false, Art123StoreVerdict::Store},
    };
    for (const Case& c : cases) {
        const Art123StoreCheck check =
            CheckArt123BeforeStore(Screen(c.person), Checks(c.recNo, c.editingStored));
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        if (c.verdict == Art123StoreVerdict::Store) {
            EXPECT_EQ(check.stored.back(), (std::pair<std::string, Cp1251>{
                                               "ErrLine", ErrLineText(int(c.recNo))}))
                << c.what;
        }
    }
}

// Cancelling deletes a stored row only when what is stored duplicates
// another pending row; a number typed over it and cancelled does not cost
// the row. A new row is simply abandoned.
TEST_F(Art123EntryTest, CancelDeletesOnlyAStoredDuplicate) {
    Add({Person("7501020018"), Person("8001010013"), Person("7501020018")});
    struct Case {
        const char* what;
        const char* storedPerson;
        std::uint32_t recNo;
        bool editingStored;
        Art123CancelVerdict verdict;
    };
    const Case cases[] = {
        {"a stored duplicate", "7501020018", 3, true, Art123CancelVerdict::DeleteDuplicate},
        {"the first of two", "7501020018", 1, true, Art123CancelVerdict::Cancel},
        {"a duplicate typed over a stored row", "8001010013", 2, true,
         Art123CancelVerdict::Cancel},
        {"a new row", "7501020018", 4, false, Art123CancelVerdict::Cancel},
    };
    for (const Case& c : cases) {
        const Art123CancelCheck check =
            CheckArt123BeforeCancel(W(c.storedPerson), Checks(c.recNo, c.editingStored),
                                    c.editingStored);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.duplicateMessage,
                  c.verdict == Art123CancelVerdict::DeleteDuplicate ? "Дублиран ЕГН ...   " : "")
            << c.what;
    }
}

// A new row that was stored without the check and is being left: it stays
// only as the check would have let it in.
TEST_F(Art123EntryTest, UncheckedNewRowStaysOnlyWhenItWouldPass) {
    Add({Person("7501020018"), Person("8001010013"), Person("6601010011", "0", true)});
    struct Case {
        const char* what;
        Art123Screen stored;
        Art123UncheckedVerdict verdict;
    };
    const Case cases[] = {
        {"complete", Screen("8001010013"), Art123UncheckedVerdict::Keep},
        {"the person of a sent row", Screen("6601010011"), Art123UncheckedVerdict::Keep},
        {"a date and the header only", Screen("", {{"7", ""}, {"8", ""}, {"10", ""}, {"12", ""}}),
         Art123UncheckedVerdict::OfferDelete},
        {"no name", Screen("8001010013", {{"8", ""}}), Art123UncheckedVerdict::OfferDelete},
        {"another pending row's person", Screen("7501020018"),
         Art123UncheckedVerdict::OfferDelete},
        {"the new employer as the previous one", Screen("8001010013", {{"4", kActive}}),
         Art123UncheckedVerdict::OfferDelete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckArt123UncheckedRow(c.stored, Checks(2, true)), c.verdict) << c.what;
}

TEST_F(Art123EntryTest, ExitVerdicts) {
    Add({Person("7501020018")});
    EXPECT_EQ(CheckArt123Exit(Screen("", {{"7", ""}}), Checks(2, false), false),
              Art123ExitVerdict::Close);
    EXPECT_EQ(CheckArt123Exit(Screen("8001010013"), Checks(2, false), true),
              Art123ExitVerdict::StoreAndClose);
    // An empty new row carries the batch's header and nothing else.
    Art123Screen empty = Screen("");
    empty.personIdKind = empty.firstName = empty.familyName = empty.contractDate =
        empty.basisCode = empty.settlementCode = "";
    EXPECT_EQ(CheckArt123Exit(empty, Checks(2, false), true), Art123ExitVerdict::OfferDelete);
}

TEST(Art123Rules, GridFlagAndKeysAndHeaderTexts) {
    EXPECT_EQ(PersonIdKindFlag("0"), W("ЕГН"));
    EXPECT_EQ(PersonIdKindFlag("2"), W("ЛНЧ"));
    for (const char* other : {"", "1", "5", "02"}) EXPECT_EQ(PersonIdKindFlag(other), "") << other;
    EXPECT_TRUE(IsPersonIdKindKey('2'));
    EXPECT_TRUE(IsPersonIdKindKey('0'));
    for (char key : {'1', '5', '\r', 'a'}) EXPECT_FALSE(IsPersonIdKindKey(key)) << key;

    // The items "10" and "11" have texts of their own, not those of "1".
    EXPECT_EQ(Art123CodeCaption(Art123List::ChangeBasis, "1"), "Сливане на предприятия");
    EXPECT_EQ(Art123CodeCaption(Art123List::ChangeBasis, "11"),
              "Фактическа промяна на работодателя или органа по назначаване");
    EXPECT_EQ(Art123CodeCaption(Art123List::Correction, "2"), "Заличаване");
    EXPECT_EQ(Art123CodeCaption(Art123List::Kind, "01"), "Трудово правоотношение");
    EXPECT_EQ(Art123CodeCaption(Art123List::Kind, "1"), "");
    EXPECT_EQ(Art123CodeCaption(Art123List::ChangeBasis, "12"), "");
    EXPECT_EQ(Art123ListItems(Art123List::ChangeBasis).size(), 11u);

    EXPECT_EQ(ShownEmployerName(""), std::nullopt);
    EXPECT_EQ(ShownEmployerName(W("Фирма")), W(" Фирма "));
}

}  // namespace
}  // namespace rvm
