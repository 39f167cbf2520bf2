/*
 * Runs the built command-line tool on small tables made in a temporary folder and checks what it
 * prints and the exit code it returns. The first test writes three rows, deletes the second, and
 * expects dump to give comma-separated lines with a deletion column, and info to report the header
 * and field layout. A missing file or a bare command ends with code 2. The second test overwrites
 * the header's record count to get code 1 with a warning, and expects a fifo or a folder to be
 * refused with code 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dbf/dbf_table.h"
#include "core/dbf/errors.h"
#include "core/dbf/format.h"
#include "core/text/cp1251.h"
#include "support/peer.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

// "dbf info PATH" and the like, the tool started without a shell.
int RunTool(const std::string& command, const std::string& path, std::string& out) {
    // Returns the tool's exit code; out gets its printed text, error messages included, as the
    // checks below compare them.
    return test::RunProgram(RVM_TOOL, command + " " + path, out);
}

TEST(DbfTool, InfoAndDump) {
    test::TempDir dir;
    std::string path = dir.File("t.dbf");
    test::CreateTable(path, {"NAME;C;12;0", "NOTE;C;8;0"});
    {
        dbf::DbfTable t(path, dbf::TableAccess::ReadWrite);
        for (auto [name, note] : {std::pair{"Иван", "a,b"}, {"gone", ""}, {"Ана \"Ти\"", "x"}}) {
            t.Append();
            t.PutFieldString("NAME", Utf8ToCp1251(name));
            t.PutFieldString("NOTE", note);
            t.Post();
        }
        // Record numbers start at 1, so this deletes the "gone" row; dump still lists it.
        t.Go(2);
        t.Delete();
    }
    std::string out;
    ASSERT_EQ(RunTool("dbf dump", path, out), 0) << out;
    // A deleted row carries "*" first; a field holding a comma or quote is quoted, inner quotes
    // doubled.
    EXPECT_EQ(out,
              "DELETED,NAME,NOTE\n"
              ",Иван,\"a,b\"\n"
              "*,gone,\n"
              ",\"Ана \"\"Ти\"\"\",x\n");

    ASSERT_EQ(RunTool("dbf info", path, out), 0) << out;
    EXPECT_NE(out.find("version: 0x03\n"), std::string::npos) << out;
    EXPECT_NE(out.find("records: 3\n"), std::string::npos);
    // 97 is the 32-byte header, two 32-byte field descriptors and one terminator byte; 21 is one
    // deletion byte plus 12 plus 8.
    EXPECT_NE(out.find("header length: 97\n"), std::string::npos);
    EXPECT_NE(out.find("record length: 21\n"), std::string::npos);
    EXPECT_NE(out.find("  NOTE       C     8 0\n"), std::string::npos);

    EXPECT_EQ(RunTool("dbf info", dir.File("none.dbf"), out), 2);
    EXPECT_EQ(out, "rvmtool: File " + dir.File("none.dbf") + " could not be found\n");
    EXPECT_EQ(test::RunProgram({RVM_TOOL, "dbf"}, out), 2);
}

// A header counting more records than the file holds is reported, and the
// exit code says so; something that is not a file is refused at once.
TEST(DbfTool, InfoOnDamagedAndNonRegularFiles) {
    test::TempDir dir;
    std::string path = dir.File("t.dbf");
    test::CreateTable(path, {"NAME;C;12;0"});
    {
        dbf::DbfTable t(path, dbf::TableAccess::ReadWrite);
        t.Append();
        t.PutFieldString("NAME", "one");
        t.Post();
    }
    std::string bytes = test::ReadFileBytes(path);
    // Bytes 4 to 7 hold the record count, little-endian; all ones claims far more records than the
    // one written.
    dbf::PutLe32(bytes.data() + 4, 0xFFFFFFFFu);
    test::WriteFileBytes(path, bytes);
    std::string out;
    // The count of 1 printed here comes from the file's whole records, not the header.
    EXPECT_EQ(RunTool("dbf info", path, out), 1) << out;
    EXPECT_NE(out.find("records: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("header count: 4294967295, but the file holds only 1 whole records\n"),
              std::string::npos)
        << out;

    const std::string fifo = dir.File("fifo.dbf");
    // Where no fifo can be made, this check is skipped.
    if (test::MakeFifo(fifo)) {
        EXPECT_EQ(RunTool("dbf info", fifo, out), 2);
        EXPECT_EQ(out, "rvmtool: " + std::string(dbf::NotAFile(fifo).what()) + "\n");
    }
    EXPECT_EQ(RunTool("dbf info", dir.Path().string(), out), 2);
    EXPECT_EQ(out, "rvmtool: " + std::string(dbf::NotAFile(dir.Path().string()).what()) + "\n");
}

}  // namespace
}  // namespace rvm
