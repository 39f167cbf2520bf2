// The exact bytes of the files we create and the layouts of our tables.

#include <gtest/gtest.h>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/dbf/format.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::ReadFileBytes;
using test::TempDir;

// The cast through unsigned char keeps bytes of 0x80 and above in 0..255 instead of turning
// negative.
unsigned Byte(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

TEST(TableFormat, NewArt62TableHasTheExactBytes) {
    TempDir dir;
    std::string path = dir.File("UTD62_2025.DBF");
    CreateTable(path, Art62FieldSpecs());
    std::string bytes = ReadFileBytes(path);

    // A new table has no records: 1729 header bytes plus one end marker. The header length is 32 +
    // 53 descriptors × 32 + 1 terminator = 1729.
    ASSERT_EQ(bytes.size(), 1729u + 1);
    EXPECT_EQ(Byte(bytes, 0), 0x03u);
    // The date bytes are compared with the clock read after creation, so the test assumes the day
    // does not change in between.
    Stamp now = Now();
    EXPECT_EQ(Byte(bytes, 1), now.year);
    EXPECT_EQ(Byte(bytes, 2), now.month);
    EXPECT_EQ(Byte(bytes, 3), now.day);
    // The header stores the record count as 32-bit little-endian at offset 4, the header length as
    // 16-bit at 8 and the record length as 16-bit at 10.
    EXPECT_EQ(Le32(bytes.data() + 4), 0u);
    EXPECT_EQ(Le16(bytes.data() + 8), 1729u);
    EXPECT_EQ(Le16(bytes.data() + 10), 1794u);
    // Bytes 25 to 27 are left out of the zero check.
    for (std::size_t i : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 28, 29, 30, 31})
        EXPECT_EQ(Byte(bytes, i), 0u) << i;
    // 0x0D ends the descriptor array in the header's last byte. 0x1A directly after it marks the
    // end of the data.
    EXPECT_EQ(Byte(bytes, 1728), 0x0Du);
    EXPECT_EQ(Byte(bytes, 1729), 0x1Au);

    // The first descriptor: "F1", C, width 2.
    EXPECT_EQ(bytes.substr(32, 11), std::string("F1\0\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(Byte(bytes, 32 + 16), 2u);
    EXPECT_EQ(Byte(bytes, 32 + 17), 0u);
    // Mixed-case specs are stored upper case.
    std::string errflag = bytes.substr(32 + 46 * 32, 11);
    EXPECT_EQ(errflag, std::string("ERRFLAG\0\0\0\0", 11));
}

TEST(TableFormat, LayoutsOfTheThreeTables) {
    struct Case {
        const std::vector<std::string>& specs;
        std::size_t columns;
        unsigned headerLength;
        unsigned recordLength;
    } cases[] = {
        {EmployerFieldSpecs(), 20, 673, 681},
        {Art62FieldSpecs(), 53, 1729, 1794},
        {Art123FieldSpecs(), 22, 737, 853},
        {OldEmployerFieldSpecs(), 17, 577, 381},
    };
    TempDir dir;
    int i = 0;
    // Each header length follows 32 + 32 × columns + 1, for example 20 columns give 673 and 22
    // give 737.
    for (const auto& c : cases) {
        std::string path = dir.File("t" + std::to_string(i++) + ".dbf");
        CreateTable(path, c.specs);
        DbfTable table(path, TableAccess::Read);
        EXPECT_EQ(table.Fields().size(), c.columns);
        EXPECT_EQ(table.File().HeaderLength(), c.headerLength);
        EXPECT_EQ(table.File().RecordLength(), c.recordLength);
        for (const auto& f : table.Fields()) EXPECT_EQ(f.name, UpperCp1251(f.name));
    }
    // Code names columns in any case.
    DbfTable art62(dir.File("t1.dbf"), TableAccess::Read);
    // FieldNumber ignores case, counts from 1 and returns 0 for an unknown name.
    EXPECT_EQ(art62.FieldNumber("ErrFlag"), 47);
    EXPECT_EQ(art62.FieldNumber("exported"), 51);
    EXPECT_EQ(art62.FieldNumber("Filename"), 53);
    EXPECT_EQ(art62.FieldNumber("nothing"), 0);
}

// Parsing upper-cases the name and cuts it to 10 characters. D forces width 8, L forces width 1,
// and M forces width 10 with no decimals; C and N keep the given width.
TEST(TableFormat, FieldSpecParsing) {
    struct Good {
        const char* spec;
        const char* name;
        char type;
        unsigned width;
        unsigned decimals;
    } good[] = {
        {"F1;C;2;0", "F1", 'C', 2, 0},
        {"ErrFlag;c;1;0", "ERRFLAG", 'C', 1, 0},
        {"AVERYLONGCOLUMNNAME;C;5;0", "AVERYLONGC", 'C', 5, 0},
        {"WIDE;C;300;0", "WIDE", 'C', 300, 0},
        {"AMOUNT;N;12;2", "AMOUNT", 'N', 12, 2},
        {"BORN;D;3;0", "BORN", 'D', 8, 0},
        {"OK;L;9;0", "OK", 'L', 1, 0},
        {"NOTE;M;4;2", "NOTE", 'M', 10, 0},
    };
    for (const auto& g : good) {
        FieldDef f;
        ASSERT_TRUE(ParseFieldSpec(g.spec, f)) << g.spec;
        EXPECT_EQ(f.name, g.name);
        EXPECT_EQ(f.type, g.type);
        EXPECT_EQ(f.width, g.width);
        EXPECT_EQ(f.decimals, g.decimals);
    }
    FieldDef f;
    // A blank before the decimals is accepted.
    EXPECT_TRUE(ParseFieldSpec("DEC;N;10; 2", f)) << "a blank before the number";

    const char* bad[] = {
        "F1;CC;2;0", "F1;C;x;0", ";C;2;0", "F1;C;2", "F1", "F1;C;;0",
        "F1;C;0;0",  "F1;C;70000;0", "F1;N;300;0", "F1;C;2;a", "F1;;2;0",
        "DEC;N;10;2xyz",  // the decimals are read from "2xy"
    };
    // The bad specs are refused for a two-letter type, a non-numeric or missing width, a missing
    // name or type, a missing fourth part, width 0, C width 70000, N width 300, non-numeric
    // decimals and trailing text after the decimals.
    for (const char* spec : bad) EXPECT_FALSE(ParseFieldSpec(spec, f)) << spec;
}

// An empty list, a bad spec, or two names equal after upper-casing or after cutting to 10
// characters all throw the same message and leave no file.
TEST(TableFormat, InvalidFieldListsAreRefusedAndCreateNothing) {
    TempDir dir;
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"F1;CC;2;0"},
        {"F1;C;x;0"},
        {"F1;C;2;0", "f1;C;3;0"},  // same name in another case
        {"ABCDEFGHIJK1;C;2;0", "ABCDEFGHIJK2;C;2;0"},  // same once cut to 10
    };
    for (const auto& specs : lists) {
        DbfDataSet ds;
        ds.SetDatabaseName(dir.Path().string());
        ds.SetTableName("bad");
        DbfTableCreator creator;
        creator.TargetDataSet = &ds;
        creator.CreateFields = specs;
        try {
            creator.CreateTable();
            ADD_FAILURE() << "created";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Field list is invalid");
        }
        // The checked name is "bad.DBF" because the creator appends ".DBF" to the table name.
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.DBF")));
    }
}

TEST(TableFormat, CreatorRules) {
    TempDir dir;
    DbfTableCreator creator;
    creator.CreateFields = {"A;C;3;0"};
    // Without TargetDataSet the creator throws before touching any file.
    try {
        creator.CreateTable();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "A table is not assigned to this object");
    }

    DbfDataSet ds;
    ds.SetDatabaseName(dir.Path().string());
    ds.SetTableName("new");  // ".DBF" is added
    creator.TargetDataSet = &ds;
    ASSERT_TRUE(creator.CreateTable());
    // A successful CreateTable leaves the target data set open, and a second call while it is open
    // throws.
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(std::filesystem::exists(dir.File("new.DBF")));
    try {
        creator.CreateTable();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on an open table");
    }
    ds.Close();

    // An existing file is only replaced when the question is answered yes.
    std::string asked;
    creator.ConfirmOverwrite = [&](const std::string& q) {
        asked = q;
        return false;
    };
    creator.CreateFields = {"B;C;4;0"};
    // With ConfirmOverwrite answering no, CreateTable returns false and the old table with column
    // A stays.
    EXPECT_FALSE(creator.CreateTable());
    EXPECT_EQ(asked, "Table exists.  Do you want to overwrite?");
    EXPECT_EQ(DbfTable(dir.File("new.DBF"), TableAccess::Read).Fields()[0].name, "A");
    creator.AutoOverwrite = true;
    EXPECT_TRUE(creator.CreateTable());
    // AutoOverwrite replaces the table without asking and reopens the data set, so it is closed
    // again before the check reads the file.
    ds.Close();
    EXPECT_EQ(DbfTable(dir.File("new.DBF"), TableAccess::Read).Fields()[0].name, "B");
}

}  // namespace
}  // namespace rvm::dbf
