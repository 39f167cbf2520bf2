// Our tables read by another dBase reader, and tables of another writer read
// by us (Debian's python3-dbfread and python3-dbf).

#include <gtest/gtest.h>

#include "core/dbf/dbf_table.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::TempDir;

// Three cp1251 rows are written, all marked exported, and the last is deleted. dbfread with strict
// decoding must then see 22 fields, a record length of 853 and a header length of 737 (32 + 22 ×
// 32 + 1).
TEST(Interop, DbfreadReadsOurTable) {
    RVM_SKIP_WITHOUT_PYTHON();
    TempDir dir;
    std::string path = dir.File("UTD123_2025.DBF");
    test::CreateTable(path, Art123FieldSpecs());
    {
        DbfTable t(path, TableAccess::ReadWrite);
        const char* rows[][3] = {{"8001010000", "Иван", "68134"},
                                 {"7502029999", "Мария-Елена", "00151"},
                                 {"6603038888", "gone", ""}};
        for (auto& r : rows) {
            t.Append();
            t.PutFieldString("F6", r[0]);
            t.PutFieldString("F8", Utf8ToCp1251(r[1]));
            t.PutFieldString("F14", r[2]);
            t.PutFieldString("exported", "1");
            t.Post();
        }
        // Delete acts on the current record, which is the third one just posted.
        t.Delete();
    }
    std::string out;
    int rc = test::RunPython(
        "from dbfread import DBF\n"
        "t = DBF('" + path + "', encoding='cp1251', char_decode_errors='strict')\n"
        "print(len(t.field_names), t.field_names[0], t.field_names[-1])\n"
        "print(t.header.recordlen, t.header.headerlen)\n"
        "for r in t:\n"
        "    print(r['F6'], r['F8'], r['F14'], r['EXPORTED'], len(r))\n"
        "print('deleted', len(list(t.deleted)))\n",
        out);
    ASSERT_EQ(rc, 0) << out;
    // Row 3 is missing from the iteration because it is deleted, yet dbfread still counts it among
    // the deleted records.
    EXPECT_EQ(out,
              "22 F1 FILENAME\n"
              "853 737\n"
              "8001010000 Иван 68134 1 22\n"
              "7502029999 Мария-Елена 00151 1 22\n"
              "deleted 1\n");
}

TEST(Interop, WeReadATableWrittenByAnotherProgram) {
    RVM_SKIP_WITHOUT_PYTHON();
    TempDir dir;
    std::string path = dir.File("other.dbf");
    std::string out;
    // The other library creates a table with three fields, including a numeric field N(8,2),
    // appends three rows and marks the third deleted.
    int rc = test::RunPython(
        "import dbf\n"
        "t = dbf.Table('" + path + "', 'NAME C(20); CODE C(5); AMOUNT N(8,2)',"
        " codepage='cp1251')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('Петър', '12', 15.5))\n"
        "t.append(('John', '', 0))\n"
        "t.append(('gone', 'x', 1))\n"
        "dbf.delete(t[2])\n"
        "t.close()\n",
        out);
    ASSERT_EQ(rc, 0) << out;

    DbfTable t(path, TableAccess::Read);
    ASSERT_EQ(t.Fields().size(), 3u);
    EXPECT_EQ(t.Fields()[2].type, 'N');
    EXPECT_EQ(t.Fields()[2].decimals, 2u);
    // RecordCount still counts the deleted row. AMOUNT is read back as its stored text, with two
    // decimals.
    EXPECT_EQ(t.RecordCount(), 3u);
    EXPECT_EQ(Cp1251ToUtf8(t.GetFieldString("name")), "Петър");
    EXPECT_EQ(t.GetFieldString("CODE"), "12");
    EXPECT_EQ(t.GetFieldString("AMOUNT"), "15.50");
    t.Next();
    EXPECT_EQ(t.GetFieldString("NAME"), "John");
    t.Next();
    // The row after "John" is the deleted one, so the second Next reaches Eof.
    EXPECT_TRUE(t.Eof()) << "the deleted row is skipped";

    // And it still reads what we wrote into it.
    {
        DbfTable w(path, TableAccess::ReadWrite);
        w.Append();
        w.PutFieldString("NAME", Utf8ToCp1251("Ново"));
        // CODE is left unset. The other reader must see four rows, with the new name and an amount
        // of 7.5.
        w.PutFieldString("AMOUNT", "7.5");
        w.Post();
    }
    rc = test::RunPython(
        "import dbf\n"
        "t = dbf.Table('" + path + "')\n"
        "t.open()\n"
        "r = t[-1]\n"
        "print(len(t), r.name.strip(), r.amount)\n",
        out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "4 Ново 7.5\n");
}

}  // namespace
}  // namespace rvm::dbf
