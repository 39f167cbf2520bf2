/*
 * Writes a small Art. 123 table into a temporary folder, turns its pending rows into an XML
 * notification file and checks that file three ways: byte for byte against a stored fixture,
 * through an outside schema validator and text converter, and by reading it back into record
 * values. WriteFile is the shared first step of those three tests. The last test checks the file
 * name and the export marks written back to a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/art123/art123_file.h"
#include "core/dbf/dbf_table.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "support/tables.h"
#include "support/tempdir.h"
#include "support/notification_files.h"

namespace rvm {
namespace {

using test::Row;

// A regular notification with every field, and a deletion that leaves the
// names and the basis of the change empty.
const std::vector<Row>& TableRows() {
    // The first row carries padded F4 and F5 and a lower-case first name; the read-back test
    // expects them trimmed and upper-cased. The second row, a deletion, has no F3, F8, F9, F10 or
    // F14A.
    static const std::vector<Row> rows = {
        {{"F1", "01"}, {"F2", "0"}, {"F3", "01"}, {"F4", " 121759222"}, {"F5", "831826256 "},
         {"F6", "7501020018"}, {"F7", "0"}, {"F8", "иван"}, {"F9", "Петров"}, {"F10", "Иванов"},
         {"F11", "05.01.2019"}, {"F12", "01"}, {"F13", "01.02.2025"}, {"F14", "68134"},
         {"F14A", "гр.София"}},
        {{"F1", "01"}, {"F2", "2"}, {"F4", "121759222"}, {"F5", "831826256"},
         {"F6", "7501020018"}, {"F7", "0"}, {"F11", "05.01.2019"}, {"F12", "01"},
         {"F13", "01.02.2025"}},
    };
    return rows;
}

std::string WriteFile(const test::TempDir& dir) {
    const std::string table = dir.File("UTD123_2025.DBF");
    test::CreateTable(table, Art123FieldSpecs());
    for (const Row& row : TableRows()) test::AddRow(table, row);
    dbf::DbfTable t(table, dbf::TableAccess::Read);
    // The header takes F4 and F5 from the row the table is on before the loop; the loop has no
    // GotoTop, and the read-back test expects both rows, so that row is the first.
    Art123Document doc(t.GetFieldString("F4"), t.GetFieldString("F5"));
    std::string employer = TrimmedText(t.GetFieldString("F5"));
    for (; !t.Eof(); t.Next())
        if (IsPending(t.GetFieldRaw("EXPORTED"))) doc.AddRow(t);
    // The name uses the trimmed F5 and a fixed counter, giving RVM123_831826256-00042.xml.
    const std::string path = dir.File(Art123FileName(employer, "00042"));
    doc.Save(path);
    return path;
}

TEST(Art123File, MatchesTheExpectedFileByteForByte) {
    test::TempDir dir;
    const std::string path = WriteFile(dir);
    EXPECT_EQ(std::filesystem::path(path).filename(), "RVM123_831826256-00042.xml");
    EXPECT_EQ(test::ReadFileBytes(path),
              test::ReadFileBytes(test::XmlFixture("RVM123_831826256-00042.xml")));
}

TEST(Art123File, IndependentReadersAcceptIt) {
    if (!test::HostProgramsRun()) GTEST_SKIP() << test::kNoHostPrograms;
    test::TempDir dir;
    const std::string path = WriteFile(dir);
    std::string out;
    EXPECT_EQ(test::Shell("xmllint --noout --schema " + test::DistData("rvm_123_employer.xsd") +
                              " " + path,
                          out),
              0)
        << out;
    // Conversion from Windows-1251 must succeed, and the lower-case first name must show
    // upper-cased.
    ASSERT_EQ(test::Shell("iconv -f WINDOWS-1251 -t UTF-8 " + path, out), 0) << out;
    EXPECT_NE(out.find("<firstname>ИВАН</firstname>"), std::string::npos);
}

TEST(Art123File, ReadsBackIntoRecordValues) {
    test::TempDir dir;
    const auto records = ReadNotificationFile(Art123Format(), WriteFile(dir));
    ASSERT_EQ(records.size(), 2u);
    const auto& r = records[0];
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[3], "1");
    EXPECT_EQ(r[4], "121759222");
    EXPECT_EQ(r[5], "831826256");
    EXPECT_EQ(r[8], Utf8ToCp1251("ИВАН"));
    EXPECT_EQ(r[11], "05.01.2019");
    EXPECT_EQ(r[13], "01.02.2025");
    EXPECT_EQ(r[14], "68134");
    EXPECT_EQ(records[1][2], "2");
    // Fields the deletion row left empty read back as empty strings.
    EXPECT_EQ(records[1][3], "");
    EXPECT_EQ(records[1][8], "");
    EXPECT_EQ(records[1][5], "831826256");  // the header value, for every record
}

TEST(Art123File, NamesAndMarks) {
    EXPECT_EQ(Art123FileName(" 831826256 ", "00042"), "RVM123_831826256-00042.xml");
    const Art123Header header{"01", "0", "3", "121759222", "01.02.2025", ""};
    // ERRLINE pads the row number 3 to "00003"; FILENAME comes from the trimmed third argument,
    // not the header's F5.
    const ExportMarks marks =
        Art123ExportMarks("00008", "05.01.2025 09:07:03", "999999999 ", header, "831826256", 3);
    const ExportMarks expected = {
        {"INTID", "00008"},       {"DATETIME", "05.01.2025 09:07:03"},
        {"EXPORTED", "1"},        {"FILENAME", "RVM123_999999999-00008.xml"},
        {"F1", "01"},             {"F2", "0"},
        {"F3", "3"},              {"F4", "121759222"},
        {"F13", "01.02.2025"},    {"F5", "831826256"},
        {"ERRLINE", "00003"},
    };
    EXPECT_EQ(marks, expected);
}

}  // namespace
}  // namespace rvm
