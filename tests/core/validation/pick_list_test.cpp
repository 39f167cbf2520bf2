/*
 * Tests the pick lists: `PickListRows::Read` loads one list from the classifier database, and free
 * functions work on the row indices it gives. `FilterRows` gives the indices shown for a
 * `RowFilter`, `SortRows` reorders those indices in place and `FindText` searches among them.
 * `ChooseRow` accepts or refuses one row under a `PickContext`. `PickListTest` builds a database
 * from the pick-list fixtures once per suite. Further tests cover the errors for missing or
 * damaged files and the sizes of the shipped lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_build.h"
#include "core/validation/pick_list.h"
#include "support/peer.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

const std::string kFixtures = std::string(RVM_FIXTURES) + "/picklists";
const std::string kShipped = std::string(RVM_DIST) + "/data/NKPD2006.db";

Cp1251 W(const char* utf8) { return Utf8ToCp1251(utf8); }

// One prefix per column, by position; an empty prefix leaves its column unconstrained.
RowFilter Prefixes(std::vector<Cp1251> prefixes) {
    RowFilter filter;
    filter.prefixes = std::move(prefixes);
    return filter;
}

// Adds a text that must occur somewhere in one of `columns`, on top of any prefixes.
RowFilter Search(std::vector<Cp1251> prefixes, Cp1251 text, std::vector<int> columns) {
    RowFilter filter = Prefixes(std::move(prefixes));
    filter.contains = std::move(text);
    filter.searchColumns = std::move(columns);
    return filter;
}

class PickListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        path_ = dir_->File("NKPD2006.db");
        // The tool's path is the first argument, because `RunProgram` starts it without a shell.
        ASSERT_EQ(test::RunProgram({RVM_TOOL, "classifiers", "build", path_, kFixtures}), 0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Each call reads the list afresh from `path_`.
    static PickListRows Rows(PickListKind kind) { return PickListRows::Read(path_, kind); }
    // Maps shown row indices to their codes in column 0, keeping their order.
    static std::vector<Cp1251> Codes(const PickListRows& rows, const std::vector<std::size_t>& shown) {
        std::vector<Cp1251> codes;
        for (std::size_t r : shown) codes.push_back(rows.Value(r, 0));
        return codes;
    }

    static test::TempDir* dir_;
    static std::string path_;
};

test::TempDir* PickListTest::dir_ = nullptr;
std::string PickListTest::path_;

TEST_F(PickListTest, ListsReadTheirColumnsInOrder) {
    // The contract bases come by code; the others as they were stored.
    const PickListRows contracts = Rows(PickListKind::ContractBases);
    // An empty filter shows every row, so this order is the order `Read` gives.
    EXPECT_EQ(Codes(contracts, FilterRows(contracts, {})),
              (std::vector<Cp1251>{"01", "02", "07", "08"}));
    const PickListRows terminations = Rows(PickListKind::TerminationBases);
    EXPECT_EQ(Codes(terminations, FilterRows(terminations, {})),
              (std::vector<Cp1251>{"002", "001", "003"}));
    const PickListRows settlements = Rows(PickListKind::Settlements);
    EXPECT_EQ(settlements.Size(), 11u);
    // Columns can be looked up by name as well as by position.
    EXPECT_EQ(settlements.ColumnIndex("obstina"), 3);
    // The quote, percent sign and underscore in the name are stored literally; the filtering test
    // relies on this row.
    EXPECT_EQ(settlements.Value(7, "name"), W("Село \"Ъгъл\" 50%_горно"));
    EXPECT_EQ(Rows(PickListKind::Activities).Value(1, 0), "62A1");
}

TEST_F(PickListTest, FindCodeIsExact) {
    struct Case {
        PickListKind kind;
        const char* code;
        std::optional<std::size_t> row;
    };
    // `FindCode` matches the whole code exactly and with case. "2411600" is found here, although
    // `ClassifierDb::LookupNkpd` gives it nothing.
    const Case cases[] = {
        {PickListKind::Settlements, "43983", 5},
        {PickListKind::Settlements, "4398", std::nullopt},
        {PickListKind::Settlements, "5681x", std::nullopt},  // case counts
        {PickListKind::Settlements, "5681X", 9},
        {PickListKind::Occupations, "2411600", 1},
        {PickListKind::Activities, "6920", 2},  // by the code text, not its number
        {PickListKind::ContractBases, "07", 2},
        {PickListKind::ContractBases, "7", std::nullopt},
        {PickListKind::TerminationBases, "003", 2},
        {PickListKind::TerminationBases, "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.kind).FindCode(c.code), c.row) << c.code;
}

TEST_F(PickListTest, FilteringByPrefixAndSearchText) {
    const PickListRows rows = Rows(PickListKind::Settlements);
    struct Case {
        const char* name;
        RowFilter filter;
        std::vector<Cp1251> codes;
    };
    const Case cases[] = {
        {"name prefix, other case", Prefixes({"", "", W("лоз")}), {"43952", "43966", "43983", "43997"}},
        {"code prefix", Prefixes({"5680"}), {"56800"}},
        {"code and name", Prefixes({"439", "", W("Лозен")}), {"43952", "43966", "43983", "43997"}},
        {"prefix, not inside", Prefixes({"", "", W("озен")}), {}},
        {"a quote", Prefixes({"", "", W("Село \"")}), {"56800"}},
        // Where '%' and '_' stood for any text, these would find both "Село" rows.
        {"a percent sign", Prefixes({"", "", W("Село %")}), {}},
        {"an underscore", Prefixes({"", "", W("Село _0")}), {}},
        {"both as written", Prefixes({"", "", W("Село \"Ъгъл\" 50%_")}), {"56800"}},
        {"search text in any column", Search({}, W("%_ГОР"), {2, 3}), {"56800"}},
        {"search text with an apostrophe", Search({}, "'", {0, 1, 2, 3, 4}), {}},
        {"prefix and search together", Search({"5"}, W("пловдив"), {2}), {"56784"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(rows, FilterRows(rows, c.filter)), c.codes) << c.name;
}

TEST_F(PickListTest, SortingAndSearching) {
    const PickListRows rows = Rows(PickListKind::TerminationBases);
    std::vector<std::size_t> shown = FilterRows(rows, {});
    // The last argument picks ascending (`true`) or descending order.
    SortRows(rows, shown, 0, true);
    EXPECT_EQ(Codes(rows, shown), (std::vector<Cp1251>{"001", "002", "003"}));
    SortRows(rows, shown, 0, false);
    EXPECT_EQ(Codes(rows, shown), (std::vector<Cp1251>{"003", "002", "001"}));

    const PickListRows villages = Rows(PickListKind::Settlements);
    const std::vector<std::size_t> all = FilterRows(villages, {});
    // The search starts at a position in `all` and includes it: from 0 the first match is 3, and
    // from 4 the match is 4 itself. From 7 nothing matches before the end, so the search wraps to
    // 3. An empty text never matches.
    EXPECT_EQ(FindText(villages, all, 0, {2}, W("лозен")), 3u);
    EXPECT_EQ(FindText(villages, all, 4, {2}, W("лозен")), 4u);
    EXPECT_EQ(FindText(villages, all, 7, {2}, W("лозен")), 3u);  // wraps to the start
    EXPECT_EQ(FindText(villages, all, 0, {2}, W("няма такова")), std::nullopt);
    EXPECT_EQ(FindText(villages, all, 0, {2}, ""), std::nullopt);
}

TEST_F(PickListTest, ChoosingARow) {
    // `enter` keeps the default context; the cases below vary it field by field.
    const PickContext enter;
    PickContext doubleClick;
    doubleClick.byDoubleClick = true;
    PickContext newArt62;
    newArt62.fromArt62 = true;
    newArt62.correction = "0";
    PickContext correctionArt62 = newArt62;
    correctionArt62.correction = "1";
    const std::string message61 =
        "Не се допуска осн.на договор с код[07] при код корekция[0] и тип док.[0,1,2] ...";

    struct Case {
        const char* name;
        PickListKind kind;
        const char* code;
        PickContext context;
        bool accepted;
        std::string text;     // UTF-8: the text handed over, or the refusal
        std::string caption;  // of the refusal
    };
    // The expected refusal texts differ in their trailing spaces: five after Enter and four after
    // a double click.
    const Case cases[] = {
        {"settlement", PickListKind::Settlements, "56784", enter, true,
         "гр.Пловдив,общ.Пловдив,обл.Пловдив", ""},
        {"abroad", PickListKind::Settlements, "00000", enter, true, "Извън страната", ""},
        {"unknown settlement", PickListKind::Settlements, "99999", enter, true, "Неизвестно", ""},
        {"settlement code with a letter", PickListKind::Settlements, "5681X", enter, false,
         "Изберете цифров код !     ", "Код ЕКАТТЕ на нас.място"},
        {"occupation", PickListKind::Occupations, "24116004", enter, true, "Счетоводител", ""},
        {"long occupation name", PickListKind::Occupations, "25126004", enter, true,
         "Разработчик, софтуер, с име по-дълго от шестдесет знака, за ", ""},
        {"seven characters, Enter", PickListKind::Occupations, "2411600", enter, false,
         "изберете 8 цифров код НКПД ...     ", " Грешка"},
        {"seven characters, double click", PickListKind::Occupations, "2411600", doubleClick, false,
         "изберете 8 цифров код НКПД ...    ", " Грешка"},
        {"activity", PickListKind::Activities, "6201", enter, true, "Компютърно програмиране", ""},
        {"long activity name", PickListKind::Activities, "6920", enter, true,
         "Счетоводни и одиторски дейности; данъчни консултации, с още ", ""},
        {"activity code with a letter", PickListKind::Activities, "62A1", enter, false,
         "Изберете цифров код !     ", "Код на икономическа дейност"},
        {"contract basis", PickListKind::ContractBases, "01", newArt62, true, "", ""},
        {"07 in a new Art. 62 notification", PickListKind::ContractBases, "07", newArt62, false,
         message61, "Предупреждение"},
        {"07 by double click", PickListKind::ContractBases, "07",
         PickContext{true, "0", true}, false, message61, "Предупреждение"},
        {"07 in a correction", PickListKind::ContractBases, "07", correctionArt62, true, "", ""},
        {"07 from Art. 123", PickListKind::ContractBases, "07", enter, true, "", ""},
        {"contract basis without a name", PickListKind::ContractBases, "08", newArt62, false,
         "изберете", ""},
        {"termination basis", PickListKind::TerminationBases, "001", enter, true, "", ""},
        {"termination basis without a name", PickListKind::TerminationBases, "003", enter, false,
         "изберете", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PickListRows rows = Rows(c.kind);
        // Every code in `cases` must exist in the fixtures, since the optional is dereferenced
        // unchecked.
        const PickChoice choice = ChooseRow(rows, *rows.FindCode(c.code), c.context);
        EXPECT_EQ(choice.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(choice.code, c.code);
            EXPECT_EQ(Cp1251ToUtf8(choice.text), c.text);
            // `HandsText` is true for exactly the kinds whose accepted choice carries text; the
            // contract and termination bases hand over only the code.
            EXPECT_EQ(HandsText(c.kind), !c.text.empty());
        } else {
            EXPECT_EQ(choice.refusal.text, c.text);
            EXPECT_EQ(choice.refusal.caption, c.caption);
            // Every refusal is shown with the warning icon.
            EXPECT_EQ(choice.refusal.icon, UserMessage::Icon::Warning);
        }
    }
}

TEST(PickListFile, AMissingOrDamagedDatabaseIsAnErrorNamingIt) {
    test::TempDir dir;
    const std::string missing = dir.File("NKPD2006.db");
    const std::string damaged = dir.File("damaged.db");
    test::WriteFileBytes(damaged, std::string(4096, 'x'));
    const std::string empty = dir.File("empty.db");
    BuildClassifierDb(empty, kFixtures);
    for (const auto& [path, detail] :
         {std::pair{missing, "файлът липсва"},
          std::pair{damaged, "файлът е повреден или не е база данни (file is not a database)"}}) {
        try {
            PickListRows::Read(path, PickListKind::Settlements);
            ADD_FAILURE() << path;
        } catch (const Error& e) {
            // The whole message must match, ending in a full stop.
            EXPECT_EQ(std::string(e.what()),
                      "Базата данни с класификатори " + path + " не може да бъде прочетена: " +
                          detail + ".");
        }
    }
    // Reading a missing path must not create a database as a side effect.
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading made an empty database";
}

// The shipped lists are whole: every settlement, and the bases once the
// lists were completed.
TEST(PickListShipped, HoldsTheWholeLists) {
    struct Case {
        PickListKind kind;
        std::size_t rows;
        const char* code;
    };
    const Case cases[] = {
        {PickListKind::Settlements, 5257, "56784"},
        {PickListKind::Occupations, 5493, "24116004"},
        {PickListKind::Activities, 615, "6201"},
        {PickListKind::ContractBases, 21, "07"},
        {PickListKind::TerminationBases, 64, "064"},
    };
    for (const Case& c : cases) {
        const PickListRows rows = PickListRows::Read(kShipped, c.kind);
        // The row counts for the contract and termination bases match the table counts checked in
        // classifier_db_test.
        EXPECT_EQ(rows.Size(), c.rows) << c.code;
        EXPECT_TRUE(rows.FindCode(c.code)) << c.code;
    }
    const PickListRows settlements = PickListRows::Read(kShipped, PickListKind::Settlements);
    RowFilter orechets;
    orechets.prefixes = {"", "", W("Орешец")};
    // Settlements of one name are told apart by their codes.
    for (std::size_t r : FilterRows(settlements, orechets)) EXPECT_EQ(settlements.Value(r, 0).size(), 5u);
    EXPECT_GE(FilterRows(settlements, orechets).size(), 2u);
}

}  // namespace
}  // namespace rvm
