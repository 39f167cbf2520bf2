// DbfTable: records on disk, navigation, field access, search and packing,
// and what it does with files that are not what they claim to be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/errors.h"
#include "core/dbf/format.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/tables.h"
#include "support/error_text.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::ReadFileBytes;
using test::ErrorOf;
using test::TempDir;
using test::WriteFileBytes;

// Each test starts from a fresh table with three character columns, NAME 10, CODE 5 and NOTE 20. A
// record is therefore 1 deletion byte plus 35 data bytes, or 36 bytes, and the byte offsets and
// sizes checked below depend on that width.
class DbfTableTest : public ::testing::Test {
protected:
    void SetUp() override { CreateTable(path_, {"NAME;C;10;0", "CODE;C;5;0", "NOTE;C;20;0"}); }

    // Opens its own ReadWrite handle and closes it on return, so the rows are on disk before the
    // test opens another handle. Each row needs Append, then the puts, then Post to be written.
    void AddRows(std::initializer_list<const char*> names) {
        DbfTable t(path_, TableAccess::ReadWrite);
        for (const char* name : names) {
            t.Append();
            t.PutFieldString("NAME", name);
            t.Post();
        }
    }

    // Walks from the top with the table's current visibility, so deleted records appear only after
    // ShowDeleted(true). The lower-case "name" works because field lookup ignores case.
    std::vector<std::string> Names(DbfTable& t) {
        std::vector<std::string> out;
        for (t.GotoTop(); !t.Eof(); t.Next()) out.push_back(t.GetFieldString("name"));
        return out;
    }

    TempDir dir_;
    std::string path_ = dir_.File("t.dbf");
};

TEST_F(DbfTableTest, AppendWritesRecordEndMarkAndHeader) {
    // The freshly created file already ends in the end mark, so appending one record must grow it
    // by exactly 36 bytes, not 37.
    std::size_t before = ReadFileBytes(path_).size();
    AddRows({"abc"});
    std::string bytes = ReadFileBytes(path_);
    ASSERT_EQ(bytes.size(), before + 36);  // header + one record of 1 + 35 bytes + 0x1A
    // Bytes 4 to 7 hold the little-endian record count.
    EXPECT_EQ(Le32(bytes.data() + 4), 1u);
    EXPECT_EQ(bytes.back(), '\x1A');
    // Bytes 8 and 9 hold the header length, which is where the first record starts.
    std::size_t rec = Le16(bytes.data() + 8);
    // One blank deletion byte, then "abc" padded with blanks to the 35 data bytes.
    EXPECT_EQ(bytes.substr(rec, 36), " abc                                ");
    EXPECT_NE(Le32(bytes.data() + 16), 0u) << "update stamp written";
}

TEST_F(DbfTableTest, DeleteThenPack) {
    AddRows({"one", "two", "three"});
    std::size_t headerLength;
    {
        DbfTable t(path_, TableAccess::ReadWrite);
        // Delete writes the mark at once: the file is read back while this handle is still open.
        t.Go(2);
        t.Delete();
        std::string bytes = ReadFileBytes(path_);
        headerLength = Le16(bytes.data() + 8);
        // headerLength + 36 is the deletion byte of the second record.
        EXPECT_EQ(bytes[headerLength + 36], '*');
        EXPECT_EQ(Le32(bytes.data() + 4), 3u) << "count keeps deleted records";
        EXPECT_EQ(Names(t), (std::vector<std::string>{"one", "three"}));
        t.ShowDeleted(true);
        EXPECT_EQ(Names(t), (std::vector<std::string>{"one", "two", "three"}));
    }
    {
        // PackTable needs Exclusive access; the next test shows that ReadWrite is refused.
        DbfTable t(path_, TableAccess::Exclusive);
        t.PackTable();
        EXPECT_EQ(t.RecordCount(), 2u);
        EXPECT_EQ(Names(t), (std::vector<std::string>{"one", "three"}));
    }
    std::string bytes = ReadFileBytes(path_);
    EXPECT_EQ(Le32(bytes.data() + 4), 2u);
    // After packing, the file holds the header, the two surviving records of 36 bytes and one end
    // mark.
    EXPECT_EQ(bytes.size(), headerLength + 2 * 36 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    // No temporary file is left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(DbfTableTest, PackNeedsTheTableWithoutSharing) {
    AddRows({"one"});
    std::string before = ReadFileBytes(path_);
    DbfTable t(path_, TableAccess::ReadWrite);
    t.Delete();
    std::string marked = ReadFileBytes(path_);
    // The refusal comes before anything is written, so the file keeps the deletion mark and
    // nothing else changes.
    EXPECT_EQ(ErrorOf([&] { t.PackTable(); }),
              "Pack requires full access to file " + path_);
    EXPECT_EQ(ReadFileBytes(path_), marked);
}

TEST_F(DbfTableTest, RawAndStringReadsAndCutOnWrite) {
    DbfTable t(path_, TableAccess::ReadWrite);
    t.Append();
    t.PutFieldString("name", "abc");
    // Twelve characters go into the 5-wide CODE column, so the write is cut to "12345" rather than
    // refused.
    t.PutFieldString("Code", "123456789012");
    t.Post();
    EXPECT_EQ(t.GetFieldString("NAME"), "abc");
    // GetFieldRaw gives the full column width with its padding; GetFieldString trims it.
    EXPECT_EQ(t.GetFieldRaw("NAME"), "abc       ");
    EXPECT_EQ(t.GetFieldString("CODE"), "12345");
    EXPECT_EQ(t.GetFieldString("NOTE"), "");
    EXPECT_EQ(ErrorOf([&] { t.GetFieldString("MISSING"); }),
              "There is no field name " + path_ + "->MISSING");
    // After Post the table is no longer in edit or insert mode, so a put is refused until the next
    // Edit or Append.
    EXPECT_EQ(ErrorOf([&] { t.PutFieldString("NAME", "x"); }),
              "Dataset not in edit or insert mode");
}

TEST_F(DbfTableTest, StringReadsDropTrailingBlanksAndControlBytesOnly) {
    // NOTE is 20 wide, so the trim goes through whole words of eight and
    // a rest; a kept byte may stand anywhere in the last word.
    struct Case {
        // raw is written byte for byte with PutFieldRaw; text is what GetFieldString must give
        // back.
        std::string raw, text;
    } cases[] = {
        {"abc", "abc"},
        {"", ""},
        {std::string(20, '\0'), ""},
        {std::string("x\x1F\t\0\r\n", 6), "x"},
        {std::string(19, ' ') + "\xE0", std::string(19, ' ') + "\xE0"},
        {std::string(12, ' ') + "\xA0", std::string(12, ' ') + "\xA0"},
        {"a" + std::string(10, ' ') + "\x21", "a" + std::string(10, ' ') + "!"},
        {"a\tb", "a\tb"},
        {std::string(7, '\xFF'), std::string(7, '\xFF')},
        {"\x80", "\x80"},
    };
    // Each case goes into its own new record and is read back from that record while it is still
    // current. Trailing blanks and control bytes such as \0, \t, \r, \n and \x1F are trimmed.
    // Bytes from 0x80 up, '!' and a tab inside the text are kept.
    DbfTable t(path_, TableAccess::ReadWrite);
    for (const Case& c : cases) {
        t.Append();
        t.PutFieldRaw("NOTE", c.raw);
        t.Post();
        EXPECT_EQ(t.GetFieldString("NOTE"), c.text) << testing::PrintToString(c.raw);
    }
}

TEST_F(DbfTableTest, EditingDuringAReadAheadScanWorksOnACopy) {
    AddRows({"a", "b", "c", "d"});
    DbfTable t(path_, TableAccess::ReadWrite);
    // With read-ahead on, records come from a block buffer. The steps below check that Edit,
    // Append, Cancel, Post and Delete still act on the record and on the file as they do without
    // it.
    t.SetReadAhead(true);
    t.Go(2);
    t.Edit();
    t.PutFieldString("NAME", "bb");
    // Cancel drops the pending "bb", so the current record reads "b" again.
    t.Cancel();
    EXPECT_EQ(t.GetFieldString("NAME"), "b");
    // Append gives a blank record; its Cancel must return to record 2, not to the end of the
    // table.
    t.Append();
    EXPECT_EQ(t.GetFieldString("NAME"), "");
    t.Cancel();
    EXPECT_EQ(t.GetFieldString("NAME"), "b") << "back on the record before the append";
    t.Edit();
    t.PutFieldString("NAME", "bb");
    // This Post must reach the file, since the plain reader opened below sees "bb".
    t.Post();
    t.Next();
    EXPECT_EQ(t.GetFieldString("NAME"), "c");
    // Deleting "c" hides it from both the buffered scan and the plain one.
    t.Delete();
    EXPECT_TRUE(t.Deleted());
    EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "bb", "d"}));
    DbfTable plain(path_, TableAccess::Read);
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"a", "bb", "d"}));
}

TEST_F(DbfTableTest, EditOnAnEmptyTableAppends) {
    DbfTable t(path_, TableAccess::ReadWrite);
    ASSERT_TRUE(t.Eof());
    // With no current record, Edit switches to Append mode instead of failing.
    t.Edit();
    EXPECT_EQ(t.CurrentMode(), DbfTable::Mode::Append);
    t.PutFieldString("NAME", "first");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1u);
    // Now a record exists, so Edit changes it in place. The list shows one changed row, not a
    // second row.
    t.Edit();
    t.PutFieldString("NAME", "changed");
    t.Post();
    EXPECT_EQ(Names(t), std::vector<std::string>{"changed"});
}

TEST_F(DbfTableTest, ReadOnlyTableRefusesChanges) {
    AddRows({"one"});
    DbfTable t(path_, TableAccess::Read);
    // Read access refuses both ways into a change with the same message.
    EXPECT_EQ(ErrorOf([&] { t.Edit(); }), "Cannot modify a read-only dataset");
    EXPECT_EQ(ErrorOf([&] { t.Append(); }), "Cannot modify a read-only dataset");
}

TEST_F(DbfTableTest, NavigationFlags) {
    AddRows({"one", "two", "three"});
    DbfTable t(path_, TableAccess::ReadWrite);
    t.Go(2);
    t.Delete();
    t.GotoTop();
    EXPECT_EQ(t.RecNo(), 1u);
    EXPECT_FALSE(t.Bof());
    // Prior on the first visible record sets Bof but leaves the position where it was.
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1u) << "stays on the first record";
    t.Next();
    // Record 2 was deleted and ShowDeleted is off, so Next jumps from 1 to 3.
    EXPECT_EQ(t.RecNo(), 3u) << "the deleted record is skipped";
    t.Next();
    EXPECT_TRUE(t.Eof());
    // At Eof the table stands on a record past the last one, whose fields read empty.
    EXPECT_EQ(t.GetFieldString("NAME"), "") << "the phantom record reads blank";
    t.Prior();
    EXPECT_EQ(t.RecNo(), 3u);
    t.GotoBottom();
    EXPECT_EQ(t.RecNo(), 3u);
    // Go to a deleted record moves on to the next visible one, here from 2 to 3.
    t.Go(2);
    EXPECT_EQ(t.RecNo(), 3u) << "go lands on the next visible record";
    // Numbers outside 1 to the record count are refused, both 0 and values past the end.
    EXPECT_EQ(ErrorOf([&] { t.Go(9); }), "Record number 9 is not in table " + path_);
    EXPECT_EQ(ErrorOf([&] { t.Go(0); }), "Record number 0 is not in table " + path_);
}

TEST_F(DbfTableTest, SearchFieldFindsContainedText) {
    DbfTable t(path_, TableAccess::ReadWrite);
    // Rows: 1 = CODE "99999", NOTE "note 99999"; 2 = CODE "01234", NOTE "note 01234"; 3 = CODE
    // blank, NOTE "0123456789".
    for (const char* code : {"99999", "01234"}) {
        t.Append();
        t.PutFieldString("CODE", code);
        t.PutFieldString("NOTE", std::string("note ") + code);
        t.Post();
    }
    t.Append();
    t.PutFieldString("NOTE", "0123456789");
    t.Post();

    // start is both input and output. The search begins after the record it names, and on a hit it
    // holds the found record number and the table moves there.
    std::uint32_t start = 0;
    // Column 3 is NOTE. Only row 3's "0123456789" contains "12345", so the hit is record 3.
    EXPECT_TRUE(t.SearchField("12345", 3, 0, start));
    EXPECT_EQ(start, 3u) << "containment, not equality";
    EXPECT_EQ(t.RecNo(), 3u);

    start = 0;
    // Column 0 searches every column without regard to case. "NOTE 0" first matches row 2's "note
    // 01234".
    EXPECT_TRUE(t.SearchField("NOTE 0", 0, 0, start)) << "any column, any case";
    EXPECT_EQ(start, 2u);
    // start is 2 here, so row 2's CODE "01234" is passed over and the hit is row 3's NOTE.
    EXPECT_TRUE(t.SearchField("0123", 0, 0, start)) << "continues after the start record";
    EXPECT_EQ(start, 3u);

    t.Go(1);
    start = 0;
    // Six characters cannot be found inside the 5-wide CODE column.
    EXPECT_FALSE(t.SearchField("123456", 2, 0, start)) << "longer than the column";
    EXPECT_FALSE(t.SearchField("0123456789", 0, 2, start)) << "beyond the last record";
    // A miss leaves the table on the record it stood on, record 1.
    EXPECT_EQ(t.RecNo(), 1u) << "back where it stood";
    for (int column : {0, 1, 3}) {
        EXPECT_FALSE(t.SearchField("", column, 0, start)) << "empty text is contained nowhere";
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(t.RecNo(), 1u);
    }
}

TEST_F(DbfTableTest, ReadAheadScanSeesWhatAPlainScanSees) {
    // Enough rows for several read-ahead blocks, written in one go.
    std::string bytes = ReadFileBytes(path_);
    // Drop the end mark so the generated records follow the header directly; it is appended again
    // after them.
    bytes.pop_back();
    const std::uint32_t rows = 20000;
    for (std::uint32_t i = 0; i < rows; ++i) {
        std::string rec(36, ' ');
        // Every seventh row is marked deleted. Among 0..19999 that is i = 0, 7, …, 19999, which is
        // 2858 rows, so 17142 stay visible.
        if (i % 7 == 0) rec[0] = '*';
        std::string code = std::to_string(i);
        // Offset 11 is the CODE column: 1 deletion byte plus the 10-wide NAME.
        rec.replace(11, code.size(), code);
        bytes += rec;
    }
    bytes += '\x1A';
    // The count field is set to match, since rows were written around DbfTable.
    PutLe32(bytes.data() + 4, rows);
    WriteFileBytes(path_, bytes);

    DbfTable plain(path_, TableAccess::Read), ahead(path_, TableAccess::Read);
    ahead.SetReadAhead(true);
    plain.GotoTop();
    ahead.GotoTop();
    std::size_t seen = 0;
    for (; !plain.Eof(); plain.Next(), ahead.Next(), ++seen) {
        ASSERT_FALSE(ahead.Eof());
        ASSERT_EQ(plain.RecNo(), ahead.RecNo());
        // Reading by name on one table and by column number 2 on the other checks both lookups on
        // every row.
        ASSERT_EQ(plain.GetFieldString("CODE"), ahead.GetFieldString(2));
    }
    EXPECT_TRUE(ahead.Eof());
    EXPECT_EQ(seen, rows - 2858u);
}

TEST_F(DbfTableTest, AcceptedAndRefusedVersionBytes) {
    std::string bytes = ReadFileBytes(path_);
    for (int v : {0x03, 0x04, 0x83, 0x8B, 0xF5}) {
        // Only byte 0 changes between rounds; each value is written back and the table reopened.
        bytes[0] = char(v);
        WriteFileBytes(path_, bytes);
        EXPECT_NO_THROW(DbfTable(path_, TableAccess::Read)) << v;
    }
    for (int v : {0x00, 0x02, 0x05, 0xFF}) {
        bytes[0] = char(v);
        WriteFileBytes(path_, bytes);
        EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::Read); }),
                  "Table Header for " + path_ + " is invalid")
            << v;
    }
}

TEST_F(DbfTableTest, DamagedFilesGiveTheirErrors) {
    AddRows({"one", "two"});
    const std::string good = ReadFileBytes(path_);
    const std::string readError = "Error on Read of file " + path_;
    const std::string invalid = "Table Header for " + path_ + " is invalid";

    // Returns a copy of the good file with patch laid over it at byte offset at.
    auto with = [&](std::size_t at, std::string patch) {
        std::string b = good;
        b.replace(at, patch.size(), patch);
        return b;
    };
    std::string bigCount = with(4, std::string("\x10\x27\0\0", 4));  // 10000 records
    // A header length of 0x7FFF, or 32767 bytes, runs past the end of the file, which gives a read
    // error rather than an invalid header.
    std::string bigHeader = with(8, std::string("\xFF\x7F", 2));
    // A header length of 0x21 leaves no room for any column descriptor.
    std::string tinyHeader = with(8, std::string("\x21\0", 2));
    // A record length of 5 is smaller than the 36 bytes the columns need.
    std::string shortRecord = with(10, std::string("\x05\0", 2));  // columns do not fit
    std::string zeroRecord = with(10, std::string("\0\0", 2));
    // Only byte 15 is set; the table has to refuse before reading records.
    std::string encrypted = with(15, "\x01");

    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"zero-length file", "", readError},
        {"truncated header", good.substr(0, 20), readError},
        {"descriptors cut off", good.substr(0, 60), readError},
        {"header length beyond the file", bigHeader, readError},
        {"header length without columns", tinyHeader, invalid},
        {"record length smaller than the columns", shortRecord, invalid},
        {"record length zero", zeroRecord, invalid},
        {"encrypted", encrypted, "No Password for encrypted file " + path_},
    };
    for (const auto& c : cases) {
        WriteFileBytes(path_, c.bytes);
        // Each damaged file replaces the table on disk and must fail on open with its own message.
        EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::Read); }), c.error) << c.what;
    }

    // A count beyond the file opens with the records the file holds.
    WriteFileBytes(path_, bigCount);
    DbfTable t(path_, TableAccess::Read);
    // RecordCount counts the records the file's size backs, while ClaimedRecordCount reports the
    // header's 10000.
    EXPECT_EQ(t.RecordCount(), 2u);
    EXPECT_EQ(t.File().ClaimedRecordCount(), 10000u);
    EXPECT_EQ(Names(t), (std::vector<std::string>{"one", "two"}));

    EXPECT_EQ(ErrorOf([&] { DbfTable(dir_.File("none.dbf"), TableAccess::Read); }),
              "File " + dir_.File("none.dbf") + " could not be found");
}

// A header that counts more records than the file holds: reads, filters and
// appends go by the records the file backs, and the append leaves a table
// another reader takes as it is.
TEST_F(DbfTableTest, CountBeyondTheFileIsJudgedByItsSize) {
    AddRows({"one"});
    const std::string good = ReadFileBytes(path_);
    const std::size_t headerLength = Le16(good.data() + 8);
    const std::size_t recordLength = Le16(good.data() + 10);
    // The claimed counts go up to 0xFFFFFFFF. An append that raised the claimed count by one would
    // overflow there, so each round checks that the new count is 2.
    for (std::uint32_t claimed : {2u, 16000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        std::string bytes = good;
        // Only the count changes; header length and record length still describe one 36-byte
        // record.
        PutLe32(bytes.data() + 4, claimed);
        // without the end mark too: the size alone decides
        WriteFileBytes(path_, claimed == 2u ? bytes.substr(0, bytes.size() - 1) : bytes);
        {
            DbfTable t(path_, TableAccess::ReadWrite);
            // Only one record is backed by the file's size, whatever the header claims.
            EXPECT_EQ(t.RecordCount(), 1u);
            EXPECT_EQ(t.File().ClaimedRecordCount(), claimed);
            EXPECT_EQ(Names(t), (std::vector<std::string>{"one"}));
            t.GotoBottom();
            EXPECT_EQ(t.GetFieldString("NAME"), "one");
            // Record 3 is refused even though the claimed count of 2 or more would allow it.
            EXPECT_EQ(ErrorOf([&] { t.Go(3); }),
                      "Record number 3 is not in table " + path_);
        }
        {
            // A filter sizes its set by the backed count, not by the header's.
            DbfDataSet ds;
            ds.SetDatabaseName(dir_.Path().string());
            ds.SetTableName("t.dbf");
            ds.SetFilter("NAME = 'one'");
            ds.SetFiltered(true);
            ds.Open();
            EXPECT_EQ(ds.RecNo(), 1u);
            ds.Close();
        }
        // AddRows appends after the one backed record, not after the claimed count.
        AddRows({"two"});
        const std::string after = ReadFileBytes(path_);
        // The file is the header, two records and one end mark, even for the round whose file had
        // no end mark.
        ASSERT_EQ(after.size(), headerLength + 2 * recordLength + 1);
        // Bytes 32 up to the header length are the column descriptors; the append rewrites only
        // the leading header fields.
        EXPECT_EQ(after.substr(32, headerLength - 32), good.substr(32, headerLength - 32))
            << "column descriptors untouched";
        EXPECT_EQ(Le32(after.data() + 4), 2u);
        EXPECT_EQ(after.back(), '\x1A');

        // Reading with the Python dbfread package checks that a separate reader accepts the
        // repaired file. It is skipped where Python is missing.
        if (test::PythonAvailable()) {
            std::string out;
            ASSERT_EQ(test::RunPython("from dbfread import DBF\n"
                                      "t = DBF('" + path_ + "', encoding='cp1251')\n"
                                      "print([r['NAME'] for r in t])\n",
                                      out),
                      0)
                << out;
            EXPECT_EQ(out, "['one', 'two']\n");
        }
        // A fresh open confirms that the header count written by the append is now 2.
        DbfTable t(path_, TableAccess::Read);
        EXPECT_EQ(t.File().ClaimedRecordCount(), 2u);
        EXPECT_EQ(Names(t), (std::vector<std::string>{"one", "two"}));
    }
}

// Where a table is expected there may be something that is not a file; a
// FIFO would block an ordinary open until some writer came along.
TEST_F(DbfTableTest, NonRegularFilesAreRefusedWithoutBlocking) {
    const std::string fifo = dir_.File("fifo.dbf");
    const std::string folder = dir_.File("folder.dbf");
    // A directory named like a table is always tested; a FIFO only where MakeFifo can create one.
    std::filesystem::create_directory(folder);
    std::vector<std::string> notFiles = {folder};
    if (test::MakeFifo(fifo)) notFiles.push_back(fifo);
    for (const std::string& path : notFiles) {
        // Every access mode must give the same NotAFile message, and none may block.
        for (TableAccess access : {TableAccess::Read, TableAccess::ReadWrite,
                                   TableAccess::Exclusive, TableAccess::ExclusiveRead}) {
            SCOPED_TRACE(path + " " + std::to_string(int(access)));
            EXPECT_EQ(ErrorOf([&] { DbfTable(path, access); }), NotAFile(path).what());
        }
        DbfDataSet ds;
        ds.SetDatabaseName(dir_.Path().string());
        ds.SetTableName(std::filesystem::path(path).filename().string());
        EXPECT_EQ(ErrorOf([&] { ds.Open(); }), NotAFile(path).what());
        // A failed Open leaves the dataset inactive.
        EXPECT_FALSE(ds.Active());
    }
    // Checks the localized wording of the message, not only that it equals NotAFile's.
    EXPECT_NE(std::string(NotAFile(fifo).what()).find("папка, канал или устройство"),
              std::string::npos);
}

// Made with mount(8), so only where that exists.
#ifndef _WIN32
// A table on a medium mounted for reading only (a write-protected stick, a
// share without write rights mounted so) is read as usual; writing it is
// refused with the reason, not as a denied access.
TEST_F(DbfTableTest, AReadOnlyFileSystemIsNamedAsTheReason) {
    const std::string mounted = dir_.File("ro");
    std::filesystem::create_directory(mounted);
    // Mounting needs privileges, so without them the test is skipped rather than failed.
    if (std::system(("mount -t tmpfs -o size=1m tmpfs " + mounted + " >/dev/null 2>&1").c_str()) !=
        0)
        GTEST_SKIP() << "no file system can be mounted here";
    // The destructor unmounts on every way out of the test, including a failed assertion.
    struct Unmount {
        std::string at;
        ~Unmount() { std::system(("umount " + at + " >/dev/null 2>&1").c_str()); }
    } unmount{mounted};
    const std::string path = mounted + "/t.dbf";
    test::CreateTable(path, {"NAME;C;10;0"});
    test::AddRow(path, {{"NAME", "one"}});
    // The table is created and filled while the mount is writable, then remounted read-only.
    ASSERT_EQ(std::system(("mount -o remount,ro " + mounted).c_str()), 0);

    EXPECT_EQ(DbfTable(path, TableAccess::Read).GetFieldString("NAME"), "one");
    EXPECT_EQ(DbfTable(path, TableAccess::ExclusiveRead).RecordCount(), 1u);
    // Both modes that open for writing must name the read-only file system as the reason.
    for (TableAccess access : {TableAccess::ReadWrite, TableAccess::Exclusive}) {
        const std::string said = ErrorOf([&] { DbfTable(path, access); });
        EXPECT_EQ(said, ReadOnlyFileSystem(path).what());
        // Checks the localized wording of the message as well.
        EXPECT_NE(said.find("само за четене"), std::string::npos);
    }
}
#endif

TEST_F(DbfTableTest, FileNameCaseIsForgiven) {
    AddRows({"one"});
    // The file is renamed to upper case and then opened by its lower-case name, so on a
    // case-sensitive file system the open has to find it without regard to case.
    std::filesystem::rename(path_, dir_.File("UPPER.DBF"));
    DbfTable t(dir_.File("upper.dbf"), TableAccess::Read);
    EXPECT_EQ(t.GetFieldString("NAME"), "one");
}

}  // namespace
}  // namespace rvm::dbf
