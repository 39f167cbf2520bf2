// DbfDataSet: states and hooks, navigation, the field-object view and the
// by-name operations, locate, copy and counting.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/error.h"
#include "core/text/cp1251.h"
#include "support/tables.h"
#include "support/error_text.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::ErrorOf;
using test::TempDir;

// Fixture giving each test a fresh temporary folder with an empty people.dbf of three character
// columns (NAME 10 wide, CODE 5, EXPORTED 1) and ds_ pointed at it but not yet opened, so a test
// can set options such as read-only or ASCII translation before its own Open.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Later expectations rest on these widths: NAME holds "anna-maria" (10 characters) whole,
        // and CODE keeps only "12345" of "1234567".
        CreateTable(dir_.File("people.dbf"), {"NAME;C;10;0", "CODE;C;5;0", "EXPORTED;C;1;0"});
        ds_.SetDatabaseName(dir_.Path().string());
        ds_.SetTableName("people.dbf");
    }

    // Add runs the full Insert, SetFieldText, SetFieldText, Post sequence, so every call fires the
    // insert and post hooks and the listeners; CODE defaults to an empty value.
    void Add(const char* name, const char* code = "") {
        ds_.Insert();
        ds_.SetFieldText("NAME", name);
        ds_.SetFieldText("CODE", code);
        ds_.Post();
    }

    // Walks from First until Eof, reading NAME through the field view; past 100 entries the loop
    // stops, so a Next that never reaches Eof shows up as a wrong list instead of a hang.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (ds_.First(); !ds_.Eof(); ds_.Next()) {
            out.push_back(ds_.FieldText("NAME"));
            if (out.size() > 100) break;
        }
        return out;
    }

    TempDir dir_;
    DbfDataSet ds_;
};

// A separate, unconfigured data set checks the two opening errors; ds_ then checks opening the
// fixture's existing, empty table.
TEST_F(DataSetTest, OpeningRules) {
    DbfDataSet ds;
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Table name missing");
    ds.SetDatabaseName(dir_.Path().string());
    ds.SetTableName("missing");
    // A table name given without an extension is looked up with .DBF added, and the message
    // carries the full path, hence building it from dir_.
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Cannot find file " + dir_.File("missing.DBF"));
    EXPECT_FALSE(ds.Active());

    ds_.Open();
    ds_.Open();  // a second open does nothing
    EXPECT_EQ(ds_.State(), DataSetState::Browse);
    EXPECT_TRUE(ds_.IsEmpty());
    // On an empty table both flags hold at once.
    EXPECT_TRUE(ds_.Bof() && ds_.Eof());
    // The table name is fixed while the set is open; Close has to come first.
    EXPECT_EQ(ErrorOf([&] { ds_.SetTableName("other"); }),
              "Cannot perform this operation on an open dataset");
    ds_.Close();
    EXPECT_EQ(ds_.State(), DataSetState::Inactive);
}

// Each hook logs its name with the integer value of State() at the moment it runs; from the edit
// cases below, 1 is Browse, 2 is Edit and 3 is Insert.
TEST_F(DataSetTest, HooksAndStatesAroundInsertEditPostCancel) {
    std::vector<std::string> calls;
    auto log = [&](const char* name) {
        // The inner lambda copies name because it is a parameter of the outer lambda and is gone
        // once log returns; calls is captured by reference so all hooks append to one list.
        return [&calls, name](DbfDataSet& ds) {
            calls.push_back(std::string(name) + ":" +
                            std::to_string(static_cast<int>(ds.State())));
        };
    };
    ds_.BeforeInsert = log("BeforeInsert");
    ds_.OnNewRecord = log("OnNewRecord");
    ds_.AfterInsert = log("AfterInsert");
    ds_.BeforeEdit = log("BeforeEdit");
    ds_.BeforePost = log("BeforePost");
    ds_.AfterPost = log("AfterPost");
    ds_.AfterDelete = log("AfterDelete");
    ds_.Open();

    Add("anna");
    // Insert fires BeforeInsert while still in Browse, then OnNewRecord and AfterInsert in Insert;
    // Post fires BeforePost in Insert and AfterPost after the return to Browse.
    EXPECT_EQ(calls, (std::vector<std::string>{"BeforeInsert:1", "OnNewRecord:3", "AfterInsert:3",
                                               "BeforePost:3", "AfterPost:1"}));
    calls.clear();

    ds_.Edit();
    EXPECT_EQ(ds_.State(), DataSetState::Edit);
    ds_.SetFieldText("NAME", "anna-maria");  // cut to 10
    // Cancel drops the edit buffer, so FieldText shows the stored "anna" again.
    ds_.Cancel();
    EXPECT_EQ(ds_.FieldText("NAME"), "anna");
    ds_.Edit();
    ds_.SetFieldText("NAME", "anna-maria");
    ds_.Post();
    EXPECT_EQ(ds_.FieldText("NAME"), "anna-maria");
    // Each Edit fires BeforeEdit from Browse, the cancelled one included; only the second edit
    // reaches BeforePost, seen in Edit (2).
    EXPECT_EQ(calls, (std::vector<std::string>{"BeforeEdit:1", "BeforeEdit:1", "BeforePost:2",
                                               "AfterPost:1"}));

    // A BeforePost hook that throws keeps the record in editing.
    ds_.BeforePost = [](DbfDataSet&) { throw SilentAbort(); };
    ds_.Edit();
    ds_.SetFieldText("NAME", "bob");
    // The hook's exception comes out of Post unchanged, the row is not written and the buffer
    // stays; Cancel afterwards brings back the last posted name.
    EXPECT_THROW(ds_.Post(), SilentAbort);
    EXPECT_EQ(ds_.State(), DataSetState::Edit);
    ds_.Cancel();
    EXPECT_EQ(ds_.FieldText("NAME"), "anna-maria");
}

// BeforeEdit judges the record once more as it is in the file when it is
// held, if another program changed it since it was read: a row exported
// meanwhile is refused, let go and shown as it now is.
TEST_F(DataSetTest, AnEditJudgesTheRecordAsItIsWhenHeld) {
    ds_.Open();
    Add("anna");
    int judged = 0;
    // Counts each judgment and refuses any row whose EXPORTED mark reads "1".
    ds_.BeforeEdit = [&judged](DbfDataSet& ds) {
        ++judged;
        if (ds.FieldText("EXPORTED") == "1") throw SilentAbort();
    };
    ds_.Edit();  // nothing changed meanwhile: judged once
    ds_.Cancel();
    EXPECT_EQ(judged, 1);

    {
        // A second table object writes record 1 straight into the file, unseen by ds_; the
        // enclosing block closes it so its hold on the record is gone before ds_ tries to edit.
        DbfTable other(dir_.File("people.dbf"), TableAccess::ReadWrite);
        other.Go(1);
        other.Edit();
        other.PutFieldString("EXPORTED", "1");
        other.Post();
    }
    EXPECT_EQ(ds_.FieldText("EXPORTED"), "");  // as read before
    // The count goes from 1 to 3: one judgment on the buffer read earlier, then one more on the
    // record reread from the file once it is held and found changed, which throws.
    EXPECT_THROW(ds_.Edit(), SilentAbort);
    EXPECT_EQ(judged, 3);
    // The refused edit leaves ds_ in Browse with its buffer refreshed from the file.
    EXPECT_EQ(ds_.State(), DataSetState::Browse);
    EXPECT_EQ(ds_.FieldText("EXPORTED"), "1");  // as it now is
    // The record was let go: another writer can hold it.
    DbfTable other(dir_.File("people.dbf"), TableAccess::ReadWrite);
    other.Go(1);
    // This Edit would fail if ds_ had kept the record held after the refusal.
    EXPECT_NO_THROW(other.Edit());
}

// Insert never puts a row at the cursor: the new record takes the next number, here 3 after "a"
// and "b", and Cancel goes back to the record current before it (1).
TEST_F(DataSetTest, InsertAppendsAtTheEndAndCancelReturns) {
    ds_.Open();
    Add("a");
    Add("b");
    ds_.First();
    ds_.Insert();
    EXPECT_EQ(ds_.RecNo(), 3u) << "the number the new record will get";
    ds_.SetFieldText("NAME", "c");
    ds_.Cancel();
    EXPECT_EQ(ds_.RecNo(), 1u);
    EXPECT_EQ(ds_.FieldText("NAME"), "a");
    ds_.Insert();
    ds_.SetFieldText("NAME", "c");
    ds_.Post();
    EXPECT_EQ(ds_.RecNo(), 3u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DataSetTest, NavigationFlags) {
    ds_.Open();
    for (const char* n : {"a", "b", "c"}) Add(n);
    ds_.First();
    EXPECT_TRUE(ds_.Bof());
    // Prior on the first record keeps the cursor on record 1 with Bof still set.
    ds_.Prior();
    EXPECT_TRUE(ds_.Bof());
    EXPECT_EQ(ds_.RecNo(), 1u);
    ds_.Next();
    EXPECT_FALSE(ds_.Bof());
    ds_.Last();
    // Last already sets Eof; a further Next keeps the flag and the record.
    EXPECT_TRUE(ds_.Eof());
    ds_.Next();
    EXPECT_TRUE(ds_.Eof());
    EXPECT_EQ(ds_.RecNo(), 3u) << "stays on the last record";
    auto mark = ds_.GetBookmark();
    ds_.First();
    // The bookmark taken on record 3 brings the cursor back there after First moved it.
    ds_.GotoBookmark(mark);
    EXPECT_EQ(ds_.FieldText("NAME"), "c");
}

TEST_F(DataSetTest, DeleteMovesOnAndCountsFollowTheSettings) {
    ds_.Open();
    for (const char* n : {"a", "b", "c"}) Add(n);
    ds_.SetRecNo(2);
    // Deleting record 2 ("b") moves on to "c"; deleting "c", the last live record, falls back to
    // "a".
    ds_.Delete();
    EXPECT_EQ(ds_.FieldText("NAME"), "c") << "to the next record";
    ds_.Delete();
    EXPECT_EQ(ds_.FieldText("NAME"), "a") << "the last one deleted: to the previous";
    EXPECT_EQ(ds_.RecordCount(), 3u) << "header count, deleted included";
    // With the exact count only live rows are counted: 3 in the header, 2 deleted, 1 left.
    ds_.SetExactCount(true);
    EXPECT_EQ(ds_.RecordCount(), 1u);
    ds_.Close();
    // The deleted-records setting is changed with the set closed and applies from the next Open,
    // which is why each change is wrapped in Close and Open.
    ds_.SetUseDeleted(true);
    ds_.Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ds_.RecordCount(), 3u);
    ds_.First();
    // With deleted rows shown, this deletes "a", the one live row left; after reopening without
    // them the set is empty and Delete is refused.
    ds_.Delete();
    ds_.Close();
    ds_.SetUseDeleted(false);
    ds_.Open();
    EXPECT_TRUE(ds_.IsEmpty());
    EXPECT_EQ(ErrorOf([&] { ds_.Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST_F(DataSetTest, ByNameOperations) {
    ds_.Open();
    Add("abc", "12");
    const std::string path = dir_.File("people.dbf");
    // Field names match in any case; the raw value keeps the padding to the column width (3
    // letters plus 7 spaces), the string form is trimmed.
    EXPECT_EQ(ds_.GetFieldRaw("name"), "abc       ");
    EXPECT_EQ(ds_.GetFieldString("Name"), "abc");
    EXPECT_EQ(ds_.GetFieldString("exported"), "");
    EXPECT_EQ(ErrorOf([&] { ds_.PutFieldString("NAME", "x"); }),
              "Dataset not in edit or insert mode");
    // Raw writes need no editing state and stay in the buffer.
    ds_.PutFieldRaw("NAME", "zzz");
    EXPECT_EQ(ds_.GetFieldString("NAME"), "zzz");
    // Refresh rereads the current record from the file, discarding the raw write held in the
    // buffer.
    ds_.Refresh();
    EXPECT_EQ(ds_.GetFieldString("NAME"), "abc");
    ds_.Edit();
    ds_.PutFieldString("CODE", "1234567");
    ds_.Post();
    // The 7-character value was cut to the 5-character CODE width on posting.
    EXPECT_EQ(ds_.GetFieldString("CODE"), "12345");
    // All four by-name calls give the same message for an unknown column, built from the table's
    // path and the name asked for.
    for (auto op : std::vector<std::function<void()>>{
             [&] { ds_.GetFieldRaw("NOPE"); }, [&] { ds_.GetFieldString("NOPE"); },
             [&] { ds_.PutFieldRaw("NOPE", ""); }, [&] { ds_.PutFieldString("NOPE", ""); }})
        EXPECT_EQ(ErrorOf(op), "There is no field name " + path + "->NOPE");
}

TEST_F(DataSetTest, TranslateAsciiOnlyTouchesTheFieldView) {
    // Translation affects only the field view: SetFieldText and FieldText take and give the
    // caller's ANSI text, while GetFieldString shows the bytes as stored.
    ds_.SetTranslateASCII(true);
    ds_.Open();
    ds_.Insert();
    // Utf8ToCp1251 makes the ANSI bytes the field view expects from the UTF-8 source literal.
    std::string ansi = Utf8ToCp1251("Тест");
    ds_.SetFieldText("NAME", ansi);
    ds_.Post();
    EXPECT_EQ(ds_.GetFieldString("NAME"), "\x92\xA5\xE1\xE2") << "stored in the OEM code page";
    EXPECT_EQ(ds_.FieldText("NAME"), ansi);
}

TEST_F(DataSetTest, LocateNextAndLocate) {
    ds_.Open();
    // Rows are petrov (1), ivanov (2), petkov (3), PETROVA (4), all with CODE "1".
    for (const char* n : {"petrov", "ivanov", "petkov", "PETROVA"}) Add(n, "1");
    ds_.First();
    // Judging by the cases here, the option pair is {case-insensitive, partial match}; LocateNext
    // starts after the current record 1, so the first case-sensitive prefix match for "pet" is
    // petkov (3).
    EXPECT_TRUE(ds_.LocateNext("NAME", {"pet"}, -1, {false, true}));
    EXPECT_EQ(ds_.RecNo(), 3u) << "after the current record, prefix match";
    // From record 3 nothing later starts with lower-case "pet", since PETROVA is upper case.
    EXPECT_FALSE(ds_.LocateNext("NAME", {"pet"}, -1, {false, true}));
    EXPECT_EQ(ds_.RecNo(), 3u) << "stays when nothing is found";
    EXPECT_TRUE(ds_.LocateNext("NAME", {"pet"}, -1, {true, true}));
    EXPECT_EQ(ds_.RecNo(), 4u) << "case-insensitive";
    // Locate searches from the first record; several columns are named in one string separated by
    // ';', in any case, with one value each.
    EXPECT_TRUE(ds_.Locate("name;code", {"ivanov", "1"}, {}));
    EXPECT_EQ(ds_.RecNo(), 2u);
    EXPECT_FALSE(ds_.Locate("NAME;CODE", {"ivan", "1"}, {})) << "exact without the option";
    // A case-insensitive whole-value match finds PETROVA for "petrova".
    EXPECT_TRUE(ds_.Locate("NAME", {"petrova"}, {true, false}));
    EXPECT_EQ(ds_.RecNo(), 4u);
    // The value is compared as the column would hold it: cut to its width.
    Add("zed", "12345");
    // The searched value is cut to CODE's 5 characters, so "1234567" matches record 5's "12345".
    EXPECT_TRUE(ds_.Locate("CODE", {"1234567"}, {}));
    EXPECT_EQ(ds_.RecNo(), 5u);
}

TEST_F(DataSetTest, CopyRecordFromAppendsALiveCopy) {
    ds_.Open();
    Add("a", "1");
    Add("b", "2");
    ds_.First();
    // Copying the current record of ds_ into ds_ itself appends it as record 3 and moves the
    // cursor onto the copy.
    ds_.CopyRecordFrom(ds_);
    EXPECT_EQ(ds_.RecNo(), 3u);
    EXPECT_EQ(ds_.FieldText("NAME"), "a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "a"}));

    // Another data set on the same file sees the new row after refreshing.
    DbfDataSet other;
    other.SetDatabaseName(dir_.Path().string());
    other.SetTableName("people.dbf");
    other.Open();
    other.Last();
    ds_.SetRecNo(2);
    // Record 2 ("b") of ds_ is appended through the second data set as record 4, after the copy
    // made above.
    other.CopyRecordFrom(ds_);
    EXPECT_EQ(other.RecNo(), 4u);
    EXPECT_EQ(ds_.RecordCount(), 4u);

    ds_.Edit();
    // The source must be in Browse; here the source is also the set being edited.
    EXPECT_EQ(ErrorOf([&] { ds_.CopyRecordFrom(ds_); }), "Dataset not in browse mode");
    ds_.Cancel();
}

TEST_F(DataSetTest, NotificationsAndHeldUpdates) {
    ds_.Open();
    std::vector<DataChange::Kind> seen;
    int id = ds_.AddListener([&](const DataChange& c) { seen.push_back(c.kind); });
    Add("a");
    using K = DataChange::Kind;
    // One Add is heard as the state change into Insert, the move to the new record, one field
    // change per SetFieldText, the post, and the state change back.
    EXPECT_EQ(seen, (std::vector<K>{K::StateChanged, K::RecordMoved, K::FieldChanged,
                                    K::FieldChanged, K::RecordPosted, K::StateChanged}));
    seen.clear();
    ds_.DisableControls();
    Add("b");
    ds_.First();
    EXPECT_TRUE(seen.empty());
    ds_.EnableControls();
    // Everything held while controls were disabled is replaced by a single wholesale change, so a
    // view redraws once.
    EXPECT_EQ(seen, std::vector<K>{K::DataSetChanged});
    ds_.RemoveListener(id);
    ds_.Next();
    // After RemoveListener the callback hears nothing more.
    EXPECT_EQ(seen.size(), 1u);
}

// Each action on a data set standing on the first of the records a, b, c
// (codes 1, 1, 2), and what its listeners hear: M moved, F<field> field
// changed, S state changed, D changed wholesale, P<record> posted (new:
// appended, hidden: left the view), X<record> deleted (shown: still in view).
TEST_F(DataSetTest, EachActionTellsWhatAViewMustRedo) {
    // before puts the set in position with no listener yet; only what act causes is heard.
    struct Case {
        const char* action;
        std::function<void(DbfDataSet&)> before;
        std::function<void(DbfDataSet&)> act;
        std::vector<std::string> heard;
    };
    auto nothing = [](DbfDataSet&) {};
    auto edit = [](DbfDataSet& ds) {
        ds.Edit();
        ds.SetFieldText("NAME", "x");
    };
    auto append = [](DbfDataSet& ds) {
        ds.Append();
        ds.SetFieldText("NAME", "d");
    };
    auto filterOnCode1 = [](DbfDataSet& ds) {
        ds.SetFilter("CODE = '1'");
        ds.SetFiltered(true);
    };
    TempDir dir;
    const std::string path = dir.File("people.dbf");
    // Each case starts from a remade table and a fresh data set, so no case's changes or filter
    // carry into the next.
    const std::vector<Case> cases = {
        {"next", nothing, [](DbfDataSet& ds) { ds.Next(); }, {"M"}},
        {"next past the end", [](DbfDataSet& ds) { ds.Last(); }, [](DbfDataSet& ds) { ds.Next(); },
         {}},
        {"go to a bookmark", nothing, [](DbfDataSet& ds) { ds.GotoBookmark(3); }, {"M"}},
        {"locate", nothing, [](DbfDataSet& ds) { ds.Locate("NAME", {"c"}, {}); }, {"M"}},
        {"edit", nothing, [](DbfDataSet& ds) { ds.Edit(); }, {"S", "M"}},
        {"set a column", [](DbfDataSet& ds) { ds.Edit(); },
         [](DbfDataSet& ds) { ds.SetFieldText("CODE", "7"); }, {"F1"}},
        {"post an edit", edit, [](DbfDataSet& ds) { ds.Post(); }, {"P1", "S"}},
        {"post an edit the filter then hides",
         [&](DbfDataSet& ds) {
             // Under the filter CODE = '1', changing CODE to "2" takes the record out of view, so
             // the post is marked hidden and the cursor moves on.
             filterOnCode1(ds);
             ds.Edit();
             ds.SetFieldText("CODE", "2");
         },
         [](DbfDataSet& ds) { ds.Post(); }, {"P1 hidden", "S", "M"}},
        {"move while editing posts first", edit, [](DbfDataSet& ds) { ds.Next(); },
         {"P1", "S", "M"}},
        {"cancel an edit", edit, [](DbfDataSet& ds) { ds.Cancel(); }, {"S", "M"}},
        {"append", nothing, [](DbfDataSet& ds) { ds.Append(); }, {"S", "M"}},
        {"post an append", append, [](DbfDataSet& ds) { ds.Post(); }, {"P4 new", "S"}},
        {"post an append the filter hides",
         [&](DbfDataSet& ds) {
             // An appended row with CODE "2" is posted as record 4 but hidden by the filter, so
             // the cursor moves again.
             filterOnCode1(ds);
             ds.Append();
             ds.SetFieldText("CODE", "2");
         },
         [](DbfDataSet& ds) { ds.Post(); }, {"P4 new hidden", "S", "M"}},
        {"cancel an append", append, [](DbfDataSet& ds) { ds.Cancel(); }, {"S", "M"}},
        {"delete", nothing, [](DbfDataSet& ds) { ds.Delete(); }, {"X1", "M"}},
        {"delete while editing", edit, [](DbfDataSet& ds) { ds.Delete(); }, {"X1", "S", "M"}},
        {"delete with deleted records shown",
         [](DbfDataSet& ds) {
             // The deleted-records setting only takes effect on Open, hence closing and reopening
             // here.
             ds.Close();
             ds.SetUseDeleted(true);
             ds.Open();
         },
         [](DbfDataSet& ds) { ds.Delete(); }, {"X1 shown", "M"}},
        {"copy a record", nothing, [](DbfDataSet& ds) { ds.CopyRecordFrom(ds); }, {"P4 new", "M"}},
        {"filter on", [](DbfDataSet& ds) { ds.SetFilter("CODE = '1'"); },
         [](DbfDataSet& ds) { ds.SetFiltered(true); }, {"D"}},
        {"filter changed", filterOnCode1, [](DbfDataSet& ds) { ds.SetFilter("CODE = '2'"); },
         {"D"}},
        {"filter set while editing", edit, filterOnCode1, {"P1", "S", "D", "D"}},
        {"refresh", nothing, [](DbfDataSet& ds) { ds.Refresh(); }, {"D"}},
        {"close", nothing, [](DbfDataSet& ds) { ds.Close(); }, {"S"}},
        {"open", [](DbfDataSet& ds) { ds.Close(); }, [](DbfDataSet& ds) { ds.Open(); },
         {"S", "D"}},
        {"pack and open again",
         [](DbfDataSet& ds) {
             ds.Delete();
             ds.Close();
         },
         [&](DbfDataSet& ds) {
             // Packing needs exclusive access, taken while ds is closed; the temporary table
             // object is closed at the end of this statement, before ds reopens.
             DbfTable(path, TableAccess::Exclusive).PackTable();
             ds.Open();
         },
         {"S", "D"}},
        {"held changes", [](DbfDataSet& ds) { ds.DisableControls(); },
         [](DbfDataSet& ds) {
             // With controls disabled, the move, edit and post are heard only as one wholesale
             // change once EnableControls runs.
             ds.Next();
             ds.Edit();
             ds.Post();
             ds.EnableControls();
         },
         {"D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        std::filesystem::remove(path);
        // Same three columns as the fixture, remade so each case starts with exactly the records
        // a, b, c.
        CreateTable(path, {"NAME;C;10;0", "CODE;C;5;0", "EXPORTED;C;1;0"});
        DbfDataSet ds;
        ds.SetDatabaseName(dir.Path().string());
        ds.SetTableName("people.dbf");
        ds.Open();
        for (const char* name : {"a", "b", "c"}) {
            ds.Append();
            ds.SetFieldText("NAME", name);
            // Codes 1, 1, 2, so a filter on CODE = '1' shows a and b only.
            ds.SetFieldText("CODE", std::string(name) == "c" ? "2" : "1");
            ds.Post();
        }
        ds.First();
        c.before(ds);
        std::vector<std::string> heard;
        // Added after before(), so setup notifications are not recorded.
        ds.AddListener([&](const DataChange& change) {
            switch (change.kind) {
                case DataChange::Kind::RecordMoved: heard.push_back("M"); break;
                case DataChange::Kind::FieldChanged:
                    heard.push_back("F" + std::to_string(change.field));
                    break;
                case DataChange::Kind::StateChanged: heard.push_back("S"); break;
                case DataChange::Kind::DataSetChanged: heard.push_back("D"); break;
                case DataChange::Kind::RecordPosted:
                    heard.push_back("P" + std::to_string(change.recNo) +
                                    (change.appended ? " new" : "") +
                                    (change.visible ? "" : " hidden"));
                    break;
                case DataChange::Kind::RecordDeleted:
                    heard.push_back("X" + std::to_string(change.recNo) +
                                    (change.visible ? " shown" : ""));
                    break;
            }
        });
        c.act(ds);
        EXPECT_EQ(heard, c.heard);
    }
}

// What a view lists and reads without the cursor: the records a walk meets,
// each row's texts as FieldText gives them when current, calculated columns
// by the hook for that record alone.
TEST_F(DataSetTest, ReadingRecordsLeavesTheCursorAlone) {
    // FLAG is a calculated column 3 wide; the hook logs the record and state it runs for and sets
    // the value from CODE.
    ds_.AddCalculatedField("FLAG", 3);
    std::vector<std::uint32_t> hookedOn;
    std::vector<DataSetState> hookedIn;
    ds_.OnCalcFields = [&](DbfDataSet& ds) {
        hookedOn.push_back(ds.RecNo());
        hookedIn.push_back(ds.State());
        ds.SetCalculatedValue("FLAG", ds.GetFieldString("CODE") == "0" ? "EGN" : "LNC");
    };
    ds_.SetTranslateASCII(true);
    ds_.Open();
    Add("a", "0");
    Add("b", "2");
    Add("c", "0");
    Add("d", "2");
    ds_.SetRecNo(3);
    // Record "c" is deleted, leaving a, b and d live.
    ds_.Delete();  // now on d
    ds_.SetFilter("CODE <> '2' .OR. NAME = 'd'");
    // The filter keeps CODE other than 2 or the row named d; from a (0), b (2) and d (2) it keeps
    // a and d.
    ds_.SetFiltered(true);  // a, d
    ds_.Last();
    ds_.Edit();
    // The name now differs from the file's record, and the edit is left unposted for the reads
    // below.
    ds_.SetFieldText("NAME", Utf8ToCp1251("Тест"));

    std::vector<int> listened;
    ds_.AddListener([&](const DataChange& c) { listened.push_back(int(c.kind)); });
    hookedOn.clear();
    hookedIn.clear();
    // Lists the record numbers the filtered walk would meet, without moving the cursor: deleted
    // "c" and filtered "b" are left out.
    EXPECT_EQ(ds_.VisibleRecords(), (std::vector<std::uint32_t>{1, 4}));
    const int name = ds_.FieldIndex("NAME"), flag = ds_.FieldIndex("FLAG");
    // Texts come in the order of the indexes asked for; the hook computes FLAG for record 1 alone,
    // in Browse, though the set itself stays in Edit.
    EXPECT_EQ(ds_.RecordTexts(1, {flag, name}), (std::vector<std::string>{"EGN", "a"}));
    EXPECT_EQ(hookedOn, std::vector<std::uint32_t>{1}) << "the hook, for the record read only";
    EXPECT_EQ(hookedIn, std::vector<DataSetState>{DataSetState::Browse});
    // Reading by number ignores the filter.
    EXPECT_EQ(ds_.RecordTexts(2, {name}), std::vector<std::string>{"b"}) << "hidden, but readable";
    EXPECT_EQ(hookedOn.size(), 1u) << "no calculated column asked for";

    // The record being edited and its state are as they were.
    EXPECT_TRUE(listened.empty());
    EXPECT_EQ(ds_.State(), DataSetState::Edit);
    EXPECT_EQ(ds_.RecNo(), 4u);
    EXPECT_EQ(ds_.FieldText("NAME"), Utf8ToCp1251("Тест"));
    EXPECT_EQ(ds_.FieldText("FLAG"), "LNC");
    EXPECT_TRUE(ds_.Modified());
    // For the record under edit, RecordTexts gives what the file holds, not the edit buffer.
    EXPECT_EQ(ds_.RecordTexts(4, {name}), std::vector<std::string>{"d"}) << "the file's record";

    // A hook that fails puts everything back too.
    ds_.OnCalcFields = [](DbfDataSet&) { throw Error("hook failed"); };
    // The hook's error comes out of RecordTexts, but cursor, state and edit buffer are restored
    // first.
    EXPECT_EQ(ErrorOf([&] { ds_.RecordTexts(1, {flag}); }), "hook failed");
    EXPECT_EQ(ds_.RecNo(), 4u);
    EXPECT_EQ(ds_.State(), DataSetState::Edit);
    EXPECT_EQ(ds_.FieldText("NAME"), Utf8ToCp1251("Тест"));
    ds_.OnCalcFields = nullptr;
    ds_.Post();
    using K = DataChange::Kind;
    // The posted name no longer equals 'd' and CODE is "2", so record 4 leaves the filter: posted,
    // state back to Browse, and a move.
    EXPECT_EQ(listened, (std::vector<int>{int(K::RecordPosted), int(K::StateChanged),
                                          int(K::RecordMoved)}))
        << "notifications flow again; the new name left the filter";

    const std::string path = dir_.File("people.dbf");
    // The table holds only 4 records, so record 9 is refused with the path in the message.
    EXPECT_EQ(ErrorOf([&] { ds_.RecordTexts(9, {name}); }),
              "Record number 9 is not in table " + path);
    // An index with no column gives the same message as an unknown name, with the number in its
    // place.
    EXPECT_EQ(ErrorOf([&] { ds_.RecordTexts(1, {7}); }), "There is no field name " + path + "->7");
}

TEST_F(DataSetTest, CalculatedFields) {
    ds_.AddCalculatedField("FLAG", 3);
    // The hook maps CODE "0" to EGN, "2" to LNC and anything else to an empty value, naming the
    // column in mixed case.
    ds_.OnCalcFields = [](DbfDataSet& ds) {
        std::string code = ds.GetFieldString("CODE");
        ds.SetCalculatedValue("Flag", code == "0" ? "EGN" : code == "2" ? "LNC" : "");
    };
    ds_.Open();
    Add("a", "0");
    Add("b", "2");
    Add("c", "9");
    ds_.First();
    EXPECT_EQ(ds_.FieldText("FLAG"), "EGN");
    ds_.Next();
    EXPECT_EQ(ds_.FieldText("flag"), "LNC");
    ds_.Next();
    EXPECT_EQ(ds_.FieldText("FLAG"), "");
    // Three stored columns plus the calculated FLAG.
    EXPECT_EQ(ds_.FieldCount(), 4);
    ds_.Edit();
    // A calculated column cannot be set through the field view, even in Edit.
    EXPECT_EQ(ErrorOf([&] { ds_.SetFieldText("FLAG", "x"); }), "Field 'FLAG' cannot be modified");
    ds_.Cancel();
}

TEST_F(DataSetTest, ReadOnlyDataSet) {
    ds_.Open();
    Add("a");
    ds_.Close();
    // Read-only is changed while closed and applies from the next Open.
    ds_.SetReadOnly(true);
    ds_.Open();
    // Edit, Insert and Delete are each refused with the same message.
    for (auto op : std::vector<std::function<void()>>{
             [&] { ds_.Edit(); }, [&] { ds_.Insert(); }, [&] { ds_.Delete(); }})
        EXPECT_EQ(ErrorOf(op), "Cannot modify a read-only dataset");
}

}  // namespace
}  // namespace rvm::dbf
