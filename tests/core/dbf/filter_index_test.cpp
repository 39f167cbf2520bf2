// The record filter of a data set and the duplicate-check index.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/notifications/duplicate_index.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/peer.h"
#include "support/tables.h"
#include "support/error_text.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::ErrorOf;
using test::TempDir;

using Row = std::vector<std::pair<const char*, std::string>>;

// Opens the table for writing and, for each row, appends a record, writes only the named columns
// as text and posts it. Columns a row leaves out keep whatever Append gives them. The table object
// is closed when the function returns, before any test reads the file.
void AddRows(const std::string& path, const std::vector<Row>& rows) {
    DbfTable t(path, TableAccess::ReadWrite);
    for (const auto& row : rows) {
        t.Append();
        for (const auto& [column, value] : row) t.PutFieldString(column, value);
        t.Post();
    }
}

// Each test starts from one table of four rows whose F6 is one digit repeated ten times. Row 2 has
// EXPORTED "1" and row 3 has "x". The data set is pointed at the table but not opened, so each
// test chooses its filter before or after Open.
class Art123FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateTable(dir_.File("UTD123_2025.DBF"), Art123FieldSpecs());
        AddRows(dir_.File("UTD123_2025.DBF"), {{{"F6", "1111111111"}},
                                               {{"F6", "2222222222"}, {"EXPORTED", "1"}},
                                               {{"F6", "3333333333"}, {"EXPORTED", "x"}},
                                               {{"F6", "4444444444"}}});
        ds_.SetDatabaseName(dir_.Path().string());
        ds_.SetTableName("UTD123_2025.DBF");
        ds_.SetExactCount(true);
    }

    // Walks the data set from First to Eof and collects the first digit of F6 per row, so
    // {"1","3","4"} names the visible records by number. The loop stops early at record number 0
    // or after 21 rows, so a cursor that never reaches Eof fails the comparison instead of
    // hanging.
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (ds_.First(); !ds_.Eof(); ds_.Next()) {
            out.push_back(ds_.GetFieldString("F6").substr(0, 1));
            if (ds_.RecNo() == 0 || out.size() > 20) break;
        }
        return out;
    }

    TempDir dir_;
    DbfDataSet ds_;
};

TEST_F(Art123FilterTest, HidesExportedRowsAndFollowsWrites) {
    // Row 2 ("1") is hidden and row 3 ("x") stays visible. The options follow what
    // WildcardsAndCaseOptions shows: the first makes comparisons ignore case and the second turns
    // off the trailing '*' match.
    ds_.SetFilter("exported <>'1'");
    ds_.SetFilterOptions({false, true});
    ds_.SetFiltered(true);  // stored only: the data set is closed
    ds_.Open();
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(ds_.RecordCount(), 3u);

    // Exporting the current row takes it out of the view at once.
    ds_.First();
    // First lands on record 1 and Next skips the hidden record 2, so the cursor is on record 3.
    ds_.Next();
    ASSERT_EQ(ds_.RecNo(), 3u);
    ds_.Edit();
    ds_.SetFieldText("EXPORTED", "1");
    // After this Post, record 3 no longer passes the filter, so the cursor leaves it for the next
    // visible record, 4.
    ds_.Post();
    EXPECT_EQ(ds_.RecNo(), 4u) << "moved on to the next visible row";
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1", "4"}));

    // A new row joins it.
    ds_.Insert();
    // The inserted row is record 5 with a blank EXPORTED, so it passes the filter and is listed
    // after record 4.
    ds_.SetFieldText("F6", "5555555555");
    ds_.Post();
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1", "4", "5"}));

    // Turning the filter off shows the exported rows 2 and 3 again and puts the cursor on record
    // 1.
    ds_.SetFiltered(false);
    EXPECT_EQ(ds_.RecNo(), 1u) << "back to the first record";
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(Art123FilterTest, WildcardsAndCaseOptions) {
    ds_.Open();
    // The data set is already open, so each case's options and filter take effect on the live
    // view. '3*' matches row 3 only while wildcards are on. 'X' matches row 3's "x" only when case
    // is ignored. The .AND. case, run with both options off, drops row 4 by its full key and rows
    // 2 and 3 by EXPORTED, leaving 1 and 3.
    struct Case {
        const char* filter;
        FilterOptions options;
        std::vector<std::string> rows;
    } cases[] = {
        {"f6 = '3*'", {false, false}, {"3"}},
        {"f6 = '3*'", {false, true}, {}},
        {"exported = 'X'", {true, true}, {"3"}},
        {"exported = 'X'", {false, true}, {}},
        {"exported<>'1' .AND. f6 <> '4444444444'", {}, {"1", "3"}},
    };
    ds_.SetFiltered(true);
    for (const auto& c : cases) {
        ds_.SetFilterOptions(c.options);
        ds_.SetFilter(c.filter);
        EXPECT_EQ(Visible(), c.rows) << c.filter;
    }
}

TEST_F(Art123FilterTest, BadFiltersAreRefused) {
    // The literal is left unclosed, and the error appears only at Open because a closed data set
    // merely stores the filter.
    ds_.SetFilter("exported <> '1");
    ds_.SetFiltered(true);
    EXPECT_EQ(ErrorOf([&] { ds_.Open(); }), "Missing closing \"'\" on literal");
    EXPECT_FALSE(ds_.Active());

    ds_.SetFilter("exported <> '1'");
    ds_.Open();
    for (const auto& [filter, error] :
         {std::pair{"f6", "Filter expression must return boolean result"},
          {"nosuch = '1'", "There is no function for nosuch"},
          {"f6 = 1", "The two sides of an operation do not match"}}) {
        // clang 14 cannot capture a structured binding in a lambda
        const char* const expression = filter;
        // Each bad expression is refused while the data set is open: a bare character field is not
        // boolean, an unknown name is reported as a missing function, and a character field
        // compared with a number is a type mismatch. Afterwards the previous filter and its rows
        // must still be in force.
        EXPECT_EQ(ErrorOf([&] { ds_.SetFilter(expression); }), error);
        EXPECT_EQ(ds_.Filter(), "exported <> '1'") << "the working filter stays";
        EXPECT_EQ(Visible(), (std::vector<std::string>{"1", "3", "4"}));
    }
}

// Creates both tables empty in a fresh directory, and each test fills the one it needs.
class DuplicateIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateTable(dir_.File("UTD62_2025.DBF"), Art62FieldSpecs());
        CreateTable(dir_.File("UTD123_2025.DBF"), Art123FieldSpecs());
    }

    // F1, F2 and F3 are fixed, so every key begins "0101", followed by F5 and F12. For example,
    // Art62("8001010000", "12") gives the search text "0101" "8001010000" "12".
    Row Art62(const char* f5, const char* f12, const char* exported = "") {
        return {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F5", f5}, {"F12", f12},
                {"EXPORTED", exported}};
    }

    // The data directory is passed with a trailing slash. The result is a record number, or 0 when
    // no pending row has the key.
    int Find62(const std::string& text) {
        return duplicates_.FindPending(dir_.Path().string() + "/", NotificationKind::Art62, text);
    }

    TempDir dir_;
    DuplicateIndex duplicates_;
};

TEST_F(DuplicateIndexTest, Art62KeysAndPendingRows) {
    AddRows(dir_.File("UTD62_2025.DBF"), {
                                             Art62("8001010000", "1", "1"),  // exported
                                             Art62("8001010000", "12"),
                                             Art62("8001010000", "12"),
                                             Art62("123", "5"),
                                             Art62("7502020000", "7"),
                                         });
    {
        // Record 5 is deleted, so its key must no longer be found.
        DbfTable t(dir_.File("UTD62_2025.DBF"), TableAccess::ReadWrite);
        t.Go(5);
        t.Delete();
    }
    // Records 2 and 3 share a key and the lower number, 2, answers. F5 "123" is padded to ten
    // characters, so the key holds seven blanks between "123" and "5" and only a search with those
    // blanks finds record 4.
    struct Case {
        std::string search;
        int record;
    } cases[] = {
        {"01018001010000" "12", 2},   // F12 of two characters: the key ends in a blank
        {"01018001010000" "12 ", 2},  // trailing blanks do not count
        {"01018001010000" "1", 0},    // only in an exported row
        {"0101800101000", 0},         // a leading part of a key finds nothing
        {"0101123" "5", 0},           // F5 shorter than 10 leaves blanks inside the key
        {"0101123       5", 4},
        {"01017502020000" "7", 0},    // deleted
    };
    for (const auto& c : cases) EXPECT_EQ(Find62(c.search), c.record) << c.search;
    // The lookup leaves an .ntx file named after the table next to it.
    EXPECT_TRUE(std::filesystem::exists(dir_.File("UTD62_2025.ntx")));
}

TEST_F(DuplicateIndexTest, Art123EarlierAndLaterRows) {
    AddRows(dir_.File("UTD123_2025.DBF"),
            {{{"F6", "8001010000"}}, {{"F6", "9001010000"}}, {{"F6", "8001010000"}}});
    // The lowest record number answers: editing row 3 finds row 1 (a
    // duplicate), editing row 1 finds itself (none).
    const std::string dataDir = dir_.Path().string() + "/";
    // F6 alone is the Art123 key. Records 1 and 3 share 8001010000, so 1 answers, and the text "1"
    // matches no key because there is no prefix match.
    EXPECT_EQ(duplicates_.FindPending(dataDir, NotificationKind::Art123, "8001010000"), 1);
    EXPECT_EQ(duplicates_.FindPending(dataDir, NotificationKind::Art123, "1"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_.File("UTD123_2025.ntx")));
}

// Checks that the .ntx beside the table always equals, byte for byte, one built from scratch with
// the same tag, condition and key. A lookup on an unchanged table must not rewrite it.
TEST_F(DuplicateIndexTest, TheFileBesideTheTableIsWhatAFreshBuildWritesAndIsLeftAloneMeanwhile) {
    const std::string table = dir_.File("UTD123_2025.DBF");
    const std::string index = dir_.File("UTD123_2025.ntx");
    AddRows(table, {{{"F6", "8001010000"}},
                    {{"F6", "9001010000"}, {"EXPORTED", "1"}},
                    {{"F6", "8001010000"}}});
    TempDir scratch;
    // Builds the index into a separate directory from the table as it is now, and returns the
    // file's bytes for comparison.
    auto fresh = [&] {
        DbfTable t(table, TableAccess::Read);
        t.CreateIndex(scratch.File("UTD123_2025.ntx"), "utd123_2025", "exported<>'1'", "f6");
        return test::ReadFileBytes(scratch.File("UTD123_2025.ntx"));
    };
    auto check = [&](const char* f6) {
        return duplicates_.FindPending(dir_.Path().string() + "/", NotificationKind::Art123, f6);
    };
    auto modified = [&] { return std::filesystem::last_write_time(index); };

    EXPECT_EQ(check("8001010000"), 1);
    EXPECT_EQ(test::ReadFileBytes(index), fresh());
    const auto written = modified();
    // The pause ensures that any rewrite of the index would show up as a different modification
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // Record 2 is exported, so its key is not pending and the answer is 0.
    EXPECT_EQ(check("9001010000"), 0);
    EXPECT_EQ(modified(), written) << "nothing changed, nothing written";

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* search;
        int record;
    } cases[] = {
        {"a row added here", [&] { AddRows(table, {{{"F6", "9001010000"}}}); }, "9001010000", 4},
        {"a row marked exported by another process",
         [&] { ASSERT_EQ(test::RunProgram({RVM_PEER, "put", table, "1", "EXPORTED", "1"}), 0); },
         "8001010000", 3},
        {"a row deleted by another process",
         [&] { ASSERT_EQ(test::RunProgram({RVM_PEER, "delete", table, "3"}), 0); },
         "8001010000", 0},
        {"the index file removed", [&] { std::filesystem::remove(index); }, "9001010000", 4},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(check(c.search), c.record) << c.what;
        // After each change the file must equal a fresh build, whether the table was changed by
        // this process, changed by another process or left without an index.
        EXPECT_EQ(test::ReadFileBytes(index), fresh()) << c.what;
    }
}

TEST_F(DuplicateIndexTest, IndexOperationsAndTheirErrors) {
    const std::string table = dir_.File("UTD123_2025.DBF");
    AddRows(table, {{{"F6", "1"}}, {{"F6", "2"}}});
    DbfTable t(table, TableAccess::Read);
    // An unknown name in the key expression and a non-boolean condition are both refused when the
    // index is created.
    EXPECT_EQ(ErrorOf([&] { t.CreateIndex("x.ntx", "x", "", "f6+nosuch"); }),
              "There is no function for nosuch");
    EXPECT_EQ(ErrorOf([&] { t.CreateIndex("x.ntx", "x", "f6", "f6"); }),
              "Filter expression must return boolean result");

    // Given no extension, the file is written as plain.ndx, and CreateIndex does not attach it to
    // the table.
    t.CreateIndex("plain", "whatever", "", "F6");  // ".ndx" added, tag = base name
    ASSERT_TRUE(std::filesystem::exists(dir_.File("plain.ndx")));
    // FindKey returns -1 for a tag that is not attached, which is distinct from the 0 an attached
    // index gives when no entry matches.
    EXPECT_EQ(t.FindKey("plain", "1"), -1) << "nothing attached after creating";
    // The file name and tag are given in different case from how they were created, and they are
    // still accepted.
    t.OpenIndex("PLAIN.NDX", "Plain");
    EXPECT_EQ(t.FindKey("plain", "2"), 2);
    EXPECT_EQ(t.FindKey("other", "2"), -1);
    // Key lookups do not move the table's cursor.
    EXPECT_EQ(t.RecNo(), 1u) << "the cursor stays";

    EXPECT_EQ(ErrorOf([&] { t.OpenIndex("plain.ndx", "other"); }),
              "Cannot find index tag other");
    EXPECT_EQ(ErrorOf([&] { t.OpenIndex("none.ntx", "none"); }),
              "File " + dir_.File("none.ntx") + " could not be found");
    // A file of 2048 'x' bytes exists but is not a valid index, so it must be reported as
    // corrupted rather than as missing.
    test::WriteFileBytes(dir_.File("bad.ntx"), std::string(2048, 'x'));
    EXPECT_EQ(ErrorOf([&] { t.OpenIndex("bad.ntx", "bad"); }),
              "Index file " + dir_.File("bad.ntx") + " is corrupted");
}

// With the index attached, Post keeps it current. The appended record 2 is found by its key. Once
// it is marked exported it fails the condition "exported<>'1'", and the lookup gives 0.
TEST_F(DuplicateIndexTest, AnAttachedIndexFollowsAppends) {
    const std::string table = dir_.File("UTD123_2025.DBF");
    AddRows(table, {{{"F6", "1"}}});
    DbfTable t(table, TableAccess::ReadWrite);
    t.CreateIndex("k.ntx", "k", "exported<>'1'", "f6");
    t.OpenIndex("k.ntx", "k");
    t.Append();
    t.PutFieldString("F6", "2");
    t.Post();
    EXPECT_EQ(t.FindKey("k", "2"), 2);
    t.Edit();
    t.PutFieldString("EXPORTED", "1");
    t.Post();
    EXPECT_EQ(t.FindKey("k", "2"), 0);
}

}  // namespace
}  // namespace rvm::dbf
