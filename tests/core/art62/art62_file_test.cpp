/*
 * Tests the Art. 62 file on its own: a table of five rows is built, the rows that pass
 * IsArt62Exportable go into an Art62Document, and the saved file is compared byte for byte with a
 * fixture, checked with xmllint and iconv, and read back into record values. Other tests cover
 * escaping, elements left out for unreadable values, a save that fails, file names, the selection
 * rule, and the export marks fitting the table's columns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/art62/art62_file.h"
#include "core/dbf/dbf_table.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/xml/safe_xml.h"
#include "support/tables.h"
#include "support/tempdir.h"
#include "support/notification_files.h"

namespace rvm {
namespace {

using test::Row;

// A conclusion, a change and a termination as the entry window stores them,
// between them a row brought over from an old table (blank F1) and an
// exported row, which an export passes over.
const std::vector<Row>& TableRows() {
    // Built once on the first call, so every test that calls WriteFile gets the same five rows in
    // the same order.
    static const std::vector<Row> rows = {
        {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "121759222"}, {"F4A", "0"},
         {"F5", "7501020018"}, {"F6", "0"}, {"F7", "  иван"}, {"F8", "Петров"},
         {"F9", "Иванов"}, {"F10", "05.01.2019"}, {"F12", "01"}, {"F14", "07.01.2019"},
         {"F18", "1500.00"}, {"F19", "24116004"}, {"F19A", "Счетоводител"}, {"F21", "6920"},
         {"F22", "68134"}, {"F23", "1"}, {"F23A", "08"}, {"F24", "20"}, {"F33", "0"}},
        {{"F2", "0"}, {"F3", "1"}, {"F5", "7501020018"}, {"F7", "Стар"}},
        {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F5", "7501020018"}, {"F7", "Изнесен"},
         {"EXPORTED", "1"}, {"INTID", "00007"}},
        {{"F1", "01"}, {"F2", "1"}, {"F3", "2"}, {"F4", "121759222"}, {"F5", "7501020018"},
         {"F6", "0"}, {"F7", "Иван"}, {"F8", "петров"}, {"F9", "Иванова"},
         {"F10", "05.01.2019"}, {"F12", "01"}, {"F14", "07.01.2019"}, {"F16", "01.03.2025"},
         {"F16A", "02.03.2025"}, {"F18", "1234.50"}, {"F19", "24116004"}, {"F21", "6920"},
         {"F22", "68134"}, {"F23", "2"}, {"F23A", "40"}, {"F24", "020"}, {"F33", "1"}},
        {{"F1", "01"}, {"F2", "0"}, {"F3", "3"}, {"F4", "121759222"}, {"F5", "7501020018"},
         {"F6", "0"}, {"F7", "Иван"}, {"F9", "Иванов"}, {"F10", "05.01.2019"}, {"F12", "1"},
         {"F25", "10"}, {"F26", "31.03.2025"}, {"F27", "064"}, {"F28", "31.03.2025"},
         {"F30", "02"}, {"F30M", "3"}, {"F33", "0"}},
    };
    return rows;
}

// Builds the table and writes the file an export of it makes.
std::string WriteFile(const test::TempDir& dir) {
    const std::string table = dir.File("UTD62_2025.DBF");
    test::CreateTable(table, Art62FieldSpecs());
    for (const Row& row : TableRows()) test::AddRow(table, row);
    // The identifier has blanks on both sides; the expected file name in the first test shows they
    // are dropped.
    Art62Document doc(" 121759222 ");
    dbf::DbfTable t(table, dbf::TableAccess::Read);
    for (t.GotoTop(); !t.Eof(); t.Next())
        if (IsArt62Exportable(t.GetFieldRaw("EXPORTED"), t.GetFieldString("F1"))) doc.AddRow(t);
    // Only three of the five rows are added: the row with a blank F1 and the row with EXPORTED "1"
    // fail IsArt62Exportable.
    EXPECT_EQ(doc.RowCount(), 3u);
    const std::string path = dir.File(Art62FileName(" 121759222", "00008"));
    doc.Save(path);
    return path;
}

TEST(Art62File, MatchesTheExpectedFileByteForByte) {
    test::TempDir dir;
    const std::string path = WriteFile(dir);
    EXPECT_EQ(std::filesystem::path(path).filename(), "RVM121759222_00008.xml");
    // The fixture fixes every byte, including the encoding declaration, the element order and the
    // number formats.
    EXPECT_EQ(test::ReadFileBytes(path), test::ReadFileBytes(test::XmlFixture("RVM121759222_00008.xml")));
}

TEST(Art62File, IndependentReadersAcceptIt) {
    // Both checks need xmllint and iconv on the host, so without them the test is skipped, not
    // failed.
    if (!test::HostProgramsRun()) GTEST_SKIP() << test::kNoHostPrograms;
    test::TempDir dir;
    const std::string path = WriteFile(dir);
    std::string out;
    EXPECT_EQ(test::Shell("xmllint --noout --schema " +
                              test::DistData("rvm_employ_restrict.xsd") + " " + path,
                          out),
              0)
        << out;
    // A zero exit means every byte converts from WINDOWS-1251; the searches below then run on the
    // UTF-8 output.
    ASSERT_EQ(test::Shell("iconv -f WINDOWS-1251 -t UTF-8 " + path, out), 0) << out;
    EXPECT_NE(out.find("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>"), std::string::npos);
    // The stored first name "  иван" comes out trimmed and upper-cased.
    EXPECT_NE(out.find("<firstname>ИВАН</firstname>"), std::string::npos);
}

// What the check reads back is what the validator saw when the row was stored,
// up to the written forms (names upper-cased, integers without leading zeros).
TEST(Art62File, ReadsBackIntoRecordValues) {
    test::TempDir dir;
    const auto records = ReadNotificationFile(Art62Format(), WriteFile(dir));
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records) {
        // Every record has 36 values, whatever the kind of row, and each one carries the employer
        // identifier at index 4.
        ASSERT_EQ(r.size(), 36u);
        EXPECT_EQ(r[4], "121759222");
    }
    const auto& c = records[0];
    EXPECT_EQ(c[7], Utf8ToCp1251("ИВАН"));
    EXPECT_EQ(c[10], "05.01.2019");
    // Amounts lose their trailing zeros: "1500.00" reads back as "1500", and "1234.50" as
    // "1234.5".
    EXPECT_EQ(c[18], "1500");
    // Integers lose their leading zeros: F23A "08" reads back as "8", and F24 "020" as "20".
    EXPECT_EQ(c[34], "8");
    EXPECT_EQ(c[19], "24116004");
    EXPECT_EQ(c[15], "");
    EXPECT_EQ(records[1][35], "02.03.2025");
    EXPECT_EQ(records[1][24], "20");
    EXPECT_EQ(records[1][18], "1234.5");
    EXPECT_EQ(records[2][30], "020300");
    EXPECT_EQ(records[2][23], "");
    EXPECT_EQ(records[2][12], "1");
}

TEST(Art62File, PlainValueListsAndLeftOutElements) {
    Art62Document doc("121759222");
    doc.AddRow({{"F1", "01"}, {"F2", "0"}, {"F9", Utf8ToCp1251("Иванов & син <ООД>")},
                {"F18", "12,50"}, {"F23", "x"}, {"F24", "   "}, {"F31D", "5"}});
    const std::string bytes = doc.Bytes();
    // The name is upper-cased, and "&", "<" and ">" are escaped, so the mixed text stays
    // well-formed XML.
    EXPECT_NE(bytes.find(Utf8ToCp1251("<thirdname>ИВАНОВ &amp; СИН &lt;ООД&gt;</thirdname>")),
              std::string::npos);
    // The element comes from F2 "0", even though almost every other column is empty.
    EXPECT_NE(bytes.find("<codecorrection>0</codecorrection>"), std::string::npos);
    // An unreadable amount or integer leaves its element out; a source of
    // blanks is empty; one filled column of three makes the period.
    EXPECT_EQ(bytes.find("<salary>"), std::string::npos);
    EXPECT_EQ(bytes.find("<codehours>"), std::string::npos);
    EXPECT_EQ(bytes.find("<vacationdays>"), std::string::npos);
    EXPECT_NE(bytes.find("<noexperience>0005</noexperience>"), std::string::npos);
    EXPECT_EQ(bytes.find("<experience>"), std::string::npos);
}

TEST(Art62File, SaveFailsWithAMessage) {
    Art62Document doc("121759222");
    doc.AddRow({{"F1", "01"}});
    // The folder does not exist, so Save throws rvm::Error rather than returning quietly.
    EXPECT_THROW(doc.Save("/nonexistent-folder/RVM1_00001.xml"), Error);
}

TEST(Art62File, NamesSelectionAndMarks) {
    EXPECT_EQ(Art62FileName("123456789", "00008"), "RVM123456789_00008.xml");
    // The file number is used as given: it is neither padded nor cut to five digits.
    EXPECT_EQ(Art62FileName("123456789", "123456"), "RVM123456789_123456.xml");

    // A row is exportable only when EXPORTED is empty or blank and F1 is a two-character code; ""
    // and "1" in F1 are both refused.
    EXPECT_TRUE(IsArt62Exportable("", "01"));
    EXPECT_TRUE(IsArt62Exportable(" ", "02"));
    EXPECT_FALSE(IsArt62Exportable("1", "01"));
    EXPECT_FALSE(IsArt62Exportable("", ""));
    EXPECT_FALSE(IsArt62Exportable("", "1"));

    // The identifier with blanks is used for FILENAME and the bare one for F4; the row number 2
    // becomes the five-digit ERRLINE "00002".
    const ExportMarks marks =
        Art62ExportMarks("00008", "05.01.2025 09:07:03", " 121759222 ", "121759222", 2);
    const ExportMarks expected = {
        {"INTID", "00008"},
        {"DATETIME", "05.01.2025 09:07:03"},
        {"EXPORTED", "1"},
        {"FILENAME", "RVM121759222_00008.xml"},
        {"F4", "121759222"},
        {"ERRLINE", "00002"},
    };
    EXPECT_EQ(marks, expected);
    // Every mark fits its column.
    for (const auto& [column, value] : marks)
        for (const auto& spec : Art62FieldSpecs()) {
            // Each spec names its column before the first semicolon; the column width is parsed
            // from the text after the second semicolon.
            const auto name = spec.substr(0, spec.find(';'));
            // Mark columns are upper case, so the spec's name is upper-cased before it is
            // compared.
            if (UpperCp1251(name) != column) continue;
            const int width = std::stoi(spec.substr(spec.find(';', spec.find(';') + 1) + 1));
            EXPECT_LE(value.size(), std::size_t(width)) << column;
        }
}

}  // namespace
}  // namespace rvm
