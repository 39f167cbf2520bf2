// The start-up bootstrap on temporary program folders: first start, settings
// repair, register upgrade, migration of 2017 tables, and what it refuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "support/apart.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "core/app/bootstrap.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/tables.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::ColumnOf;
using test::kOld123Specs;
using test::kOld62Specs;
using test::Messages;
using test::ProgramFolder;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Writes a minimal settings file with CRLF line ends and the given owner number and flag. The
// migration tests need it because the backup name of a carried table is built from these two
// values: "123456786" and "1" give 123456786_1_62_2017.bak.
void WriteSettings(const ProgramFolder& p, const std::string& ono, const std::string& flag) {
    WriteFileBytes(p.App("qm.ini"), "[Counter]\r\nInternalRefCount=0\r\n[Owner]\r\nBossName=\r\n"
                                     "OwnerNo=" + ono + "\r\nOwnerNoFlag=" + flag + "\r\n");
}

// Sorted, so that comparisons do not depend on the order in which the directory iterator yields
// entries.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Bootstrap, FirstStartCreatesTheThreeEmptyTablesAndShowsNothing) {
    ProgramFolder p;
    Messages messages;
    std::vector<std::string> log;
    RunBootstrap(p.folders, messages.Sink(), &log);

    EXPECT_TRUE(messages.list.empty());
    // Exactly the three tables of the current layout, and nothing else, end up in the data folder.
    EXPECT_EQ(Names(p.folders.DataDir()),
              (std::vector<std::string>{"UTD123_2025.DBF", "UTD62_2025.DBF", "firms.dbf"}));
    struct Expected {
        const char* name;
        std::size_t columns;
        unsigned recordLength;
    } tables[] = {{"firms.dbf", 20, 681}, {"UTD62_2025.DBF", 53, 1794}, {"UTD123_2025.DBF", 22, 853}};
    for (const auto& t : tables) {
        dbf::DbfTable table(p.Data(t.name), dbf::TableAccess::Read);
        EXPECT_EQ(table.Fields().size(), t.columns) << t.name;
        EXPECT_EQ(table.File().RecordLength(), t.recordLength) << t.name;
        EXPECT_EQ(table.RecordCount(), 0u) << t.name;
    }
    // One log line for each table created.
    EXPECT_EQ(log.size(), 3u);
    // No settings file is made here; the parameter check writes it.
    EXPECT_FALSE(fs::exists(p.App("qm.ini")));

    // The log is cleared so that only the second run's entries are counted.
    log.clear();
    RunBootstrap(p.folders, messages.Sink(), &log);
    EXPECT_TRUE(log.empty()) << "a second start has nothing to do";
}

TEST(Bootstrap, MissingDataFolderCreatesNothing) {
    ProgramFolder p(/*withData=*/false);
    try {
        RunBootstrap(p.folders, nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The failure surfaces at the first table the bootstrap tries to create, firms.dbf.
        EXPECT_EQ(std::string(e.what()), "Could not create file " + p.Data("firms.dbf"));
    }
    // Unlike the case of damaged settings, not even rvm.lock is left behind. The program folder
    // stays completely empty.
    EXPECT_TRUE(fs::is_empty(p.dir.Path()));
}

TEST(Bootstrap, SettingsFileWithoutBossNameIsRepaired) {
    ProgramFolder p;
    const std::string old = Utf8ToCp1251(
        "[Counter]\r\nInternalRefCount=12\r\n[Owner]\r\nOwnerName=Фирма ООД\r\nOwnerNo=123456786\r\n"
        "OwnerNoFlag=1\r\n[Location]\r\nCity=София\r\nPostCode=1000\r\nAddress=ул. Шипка 6\r\n"
        "[Users]\r\nName1=Иван\r\n");
    WriteFileBytes(p.App("qm.ini"), old);
    WriteFileBytes(p.App("qm.bak"), "an old backup");
    RunBootstrap(p.folders, nullptr);

    // The repair inserts BossName at the head of [Owner]. It puts AddressK (City and Address
    // joined by one space) and an empty Address8 at the head of [Location]. Every other line keeps
    // its text and position, and the bytes stay CP1251.
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")),
              Utf8ToCp1251("[Counter]\r\nInternalRefCount=12\r\n[Owner]\r\nBossName=\r\n"
                           "OwnerName=Фирма ООД\r\nOwnerNo=123456786\r\nOwnerNoFlag=1\r\n"
                           "[Location]\r\nAddressK=София ул. Шипка 6\r\nAddress8=\r\n"
                           "City=София\r\nPostCode=1000\r\nAddress=ул. Шипка 6\r\n"
                           "[Users]\r\nName1=Иван\r\n"));
    // The earlier qm.bak is overwritten with the settings exactly as they were before the repair.
    EXPECT_EQ(ReadFileBytes(p.App("qm.bak")), old);
    // No intermediate qm_new.ini is left behind.
    EXPECT_FALSE(fs::exists(p.App("qm_new.ini")));

    // Once repaired, the file is left alone.
    const std::string repaired = ReadFileBytes(p.App("qm.ini"));
    // RepairSettingsFile returns false when the file already has what the repair adds.
    EXPECT_FALSE(RepairSettingsFile(p.folders));
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), repaired);
}

TEST(Bootstrap, SettingsFileWithBinaryGarbageIsRefusedAndLeftAsItIs) {
    ProgramFolder p;
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL bytes, which a plain literal would cut off at the first
    // one.
    const std::string garbage = "[Owner]\r\nOwner\0\0\x01\x02No=1\r\n\xff\xfe"s;
    WriteFileBytes(p.App("qm.ini"), garbage);
    try {
        RunBootstrap(p.folders, nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        // Only a fragment of the message is matched, not its whole text.
        EXPECT_NE(std::string(e.what()).find("повреден"), std::string::npos) << e.what();
    }
    // The damaged file is refused before anything is written. It is not rewritten and no backup is
    // made; only rvm.lock is added to the program folder, and the data folder stays empty.
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), garbage);
    EXPECT_EQ(Names(p.dir.Path()), (std::vector<std::string>{"data", "qm.ini", "rvm.lock"}));
    EXPECT_TRUE(fs::is_empty(p.folders.DataDir()));
}

TEST(Bootstrap, OldRegisterIsUpgradedKeepingItsLiveRows) {
    ProgramFolder p;
    test::CreateTable(p.Data("firms.dbf"), OldEmployerFieldSpecs());
    test::AddRow(p.Data("firms.dbf"), {{"INTCNT", "00003"}, {"ONAME", "Първа"}, {"ONO", "123456786"},
                                       {"ONOFLAG", "1"}, {"CITY", "Варна"}, {"ADDRESS", "бул. Мир 1"},
                                       {"FLAGEGN", "0"}, {"IDCDDATE", "01.02.2003"}});
    // This row is deleted below, to show that the upgrade drops deleted rows.
    test::AddRow(p.Data("firms.dbf"), {{"ONAME", "Изтрита"}, {"ONO", "111"}});
    test::AddRow(p.Data("firms.dbf"), {{"ONAME", "Трета"}, {"ONO", "7501020018"}, {"ONOFLAG", "0"},
                                       {"ADDRESS", "само адрес"}});
    {
        dbf::DbfTable t(p.Data("firms.dbf"), dbf::TableAccess::ReadWrite);
        // Go takes a record number starting at 1, so this deletes the second row added above. The
        // scope closes the table before the bootstrap opens it.
        t.Go(2);
        t.Delete();
    }
    const std::string old = ReadFileBytes(p.Data("firms.dbf"));
    std::vector<std::string> log;
    RunBootstrap(p.folders, nullptr, &log);

    // firms.bak holds the register byte for byte as it was before the upgrade.
    EXPECT_EQ(ReadFileBytes(p.Data("firms.bak")), old);
    // No firms_test.DBF working copy remains after the upgrade.
    EXPECT_FALSE(p.HasData("firms_test.DBF"));
    dbf::DbfTable t(p.Data("firms.dbf"), dbf::TableAccess::Read);
    // 20 columns, the same count as the freshly created register.
    EXPECT_EQ(t.Fields().size(), 20u);
    // Only the two live rows remain, in their original order.
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "ONAME"), (std::vector<std::string>{"Първа", "Трета"}));
    // Columns that the old row left unset come out empty in the new register.
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "INTCNT"), (std::vector<std::string>{"00003", ""}));
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "IDCDDATE"),
              (std::vector<std::string>{"01.02.2003", ""}));
    // ADDRESSK is CITY, a space, then ADDRESS. The third row has no CITY, which gives the leading
    // space.
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "ADDRESSK"),
              (std::vector<std::string>{"Варна бул. Мир 1", " само адрес"}));
    // Columns absent from the old layout are created empty.
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "BOSSNAME"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "ADDRESS8"), (std::vector<std::string>{"", ""}));
}

TEST(Bootstrap, RegisterWithAColumnTheLayoutLacksStopsTheUpgradeAndKeepsTheRegister) {
    ProgramFolder p;
    auto specs = OldEmployerFieldSpecs();
    // An extra column in the same spec form as the others, which the current layout has no place
    // for.
    specs.push_back("EXTRA;C;5;0");
    test::CreateTable(p.Data("firms.dbf"), specs);
    test::AddRow(p.Data("firms.dbf"), {{"ONO", "123456786"}, {"EXTRA", "x"}});
    const std::string old = ReadFileBytes(p.Data("firms.dbf"));
    EXPECT_THROW(RunBootstrap(p.folders, nullptr), Error);
    // The register is left byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(p.Data("firms.dbf")), old);
    // No backup is written and no other table is created: the upgrade stops the bootstrap before
    // the tables that follow it.
    EXPECT_EQ(Names(p.folders.DataDir()), (std::vector<std::string>{"firms.dbf"}));
}

// Fills every column of an old-layout Art. 62 row; only F4 and EXPORTED vary between calls. F12
// holds a value that no column of the new table should show.
void Add2017Art62Row(const std::string& path, const std::string& egn, const std::string& exported) {
    test::AddRow(path, {{"F1", "0"}, {"F2", "1"}, {"F3", "123456786"}, {"F3FLAG", "1"},
                        {"F4", egn}, {"F5", "0"}, {"F6", "Иван"}, {"F7", "Петров"},
                        {"F8", "Иванов"}, {"F9", "01"}, {"F10", "68134"}, {"F11", "01.02.2017"},
                        {"F12", "not carried"}, {"F14", "1200.00"}, {"F15", "31.12.2017"},
                        {"F18", "Счетоводител"}, {"F19", "33130001"}, {"F20", "Дейност"},
                        {"F21", "6920"}, {"F22", "15.03.2017"}, {"F26", "гр.София"},
                        {"F27", "10.02.2017"}, {"F28", "325"}, {"ERRFLAG", "0"},
                        {"ERRLINE", "00001"}, {"ERRCODES", ""}, {"INTID", "00004"},
                        {"EXPORTED", exported}, {"DATETIME", "05.03.2017 10:11:12"}});
}

TEST(Bootstrap, Art62TableOf2017IsCarriedOverOnceWithOneMessage) {
    ProgramFolder p;
    WriteSettings(p, "123456786", "1");
    test::CreateTable(p.Data("UTD62_2025.DBF"), Art62FieldSpecs());
    // Rows already in the new table stay first; the carried rows are appended after them.
    test::AddRow(p.Data("UTD62_2025.DBF"), {{"F1", "01"}, {"F5", "1111111110"}});
    test::AddRow(p.Data("UTD62_2025.DBF"), {{"F1", "01"}, {"F5", "2222222220"}});
    test::CreateTable(p.Data("UTD62_2017.dbf"), kOld62Specs);
    Add2017Art62Row(p.Data("UTD62_2017.dbf"), "7501020018", "1");
    Add2017Art62Row(p.Data("UTD62_2017.dbf"), "7501020019", "");
    Add2017Art62Row(p.Data("UTD62_2017.dbf"), "7501020020", "1");
    const std::string old = ReadFileBytes(p.Data("UTD62_2017.dbf"));

    Messages messages;
    RunBootstrap(p.folders, messages.Sink());

    const std::string t = p.Data("UTD62_2025.DBF");
    // Existing rows come first, then the old rows in their old order, including the one whose
    // EXPORTED is empty.
    EXPECT_EQ(ColumnOf(t, "F5"), (std::vector<std::string>{"1111111110", "2222222220", "7501020018",
                                                            "7501020019", "7501020020"}));
    // Carried rows get a fixed marker text in Filename, while existing rows keep theirs empty.
    EXPECT_EQ(ColumnOf(t, "Filename"),
              (std::vector<std::string>{"", "", "мигрирани данни", "мигрирани данни",
                                        "мигрирани данни"}));
    // F1 of carried rows is empty: the old F1 value "0" goes to F2, not to F1.
    EXPECT_EQ(ColumnOf(t, "F1"), (std::vector<std::string>{"01", "01", "", "", ""}));
    // EXPORTED is carried as it stands, and an empty value stays empty.
    EXPECT_EQ(ColumnOf(t, "Exported"), (std::vector<std::string>{"", "", "1", "", "1"}));
    // Every mapped column of one carried row.
    dbf::DbfTable table(t, dbf::TableAccess::Read);
    // The third record is the first carried row.
    table.Go(3);
    // Each pair gives a new column and the old value expected in it. For example, old F3
    // "123456786" lands in F4, old F10 "68134" in F22, and old F19A's source F18 in F19A. F11, F13
    // and F14 have no old source and stay empty, and old F12 appears nowhere.
    const std::pair<const char*, const char*> expected[] = {
        {"F2", "0"},          {"F3", "1"},           {"F4", "123456786"},   {"F4A", "1"},
        {"F6", "0"},          {"F7", "Иван"},        {"F8", "Петров"},      {"F9", "Иванов"},
        {"F12", "01"},        {"F22", "68134"},      {"F10", "01.02.2017"}, {"F18", "1200.00"},
        {"F15", "31.12.2017"}, {"F19A", "Счетоводител"}, {"F19", "33130001"}, {"F21A", "Дейност"},
        {"F21", "6920"},      {"F26", "15.03.2017"}, {"F22A", "гр.София"},  {"F16", "10.02.2017"},
        {"F27", "325"},       {"ErrFlag", "0"},      {"ErrLine", "00001"},  {"IntID", "00004"},
        {"DateTime", "05.03.2017 10:11:12"}, {"F11", ""}, {"F13", ""}, {"F14", ""},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(Cp1251ToUtf8(table.GetFieldString(column)), value) << column;

    // The old table is gone from the data folder.
    EXPECT_FALSE(p.HasData("UTD62_2017.dbf"));
    // Its bytes are kept under a backup name built from the owner number and flag in the settings.
    EXPECT_EQ(ReadFileBytes(p.Data("123456786_1_62_2017.bak")), old);
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].caption, "Мигриранин данни");
    // The message names the old table, the new table, the data folder and the backup. The double
    // space is part of the expected text.
    EXPECT_EQ(messages.list[0].text,
              "UTD62_2017.DBF е мигриран към UTD62_2025.DBF.  Старият файл се намира в " +
                  p.folders.DataDir() + " с име 123456786_1_62_2017.bak");

    // The next start finds nothing to carry over.
    RunBootstrap(p.folders, messages.Sink());
    // The second run carries nothing over again and shows no further message.
    EXPECT_EQ(ColumnOf(t, "F5").size(), 5u);
    EXPECT_EQ(messages.list.size(), 1u);
}

TEST(Bootstrap, Art123TableOf2017IsCarriedOverWithItsMapping) {
    ProgramFolder p;  // no settings: the backup name has empty parts
    test::CreateTable(p.Data("UTD123_2017.DBF"), kOld123Specs);
    test::AddRow(p.Data("UTD123_2017.DBF"),
                 {{"F1", "0"}, {"F2", "7"}, {"F3", "111111110"}, {"F4", "123456786"},
                  {"F5", "01.07.2017"}, {"F6", "x6"}, {"F7", "x7"}, {"F8", "7501020018"},
                  {"F9", "0"}, {"F10", "Мария"}, {"F11", "Иванова"}, {"F12", "Петрова"},
                  {"F13", "x13"}, {"F14", "68134"}, {"F15", "гр.София"}, {"INTID", "00002"},
                  {"EXPORTED", "1"}});
    Messages messages;
    RunBootstrap(p.folders, messages.Sink());

    dbf::DbfTable table(p.Data("UTD123_2025.DBF"), dbf::TableAccess::Read);
    ASSERT_FALSE(table.Eof());
    // The Art. 123 mapping shifts most old columns one place to the right, from old F1 into F2
    // onward. The old F5 date goes to F13. The old F6, F7 and F13 values appear nowhere, and F11
    // and F12 come out empty.
    const std::pair<const char*, const char*> expected[] = {
        {"F1", ""},          {"F2", "0"},        {"F3", "7"},          {"F4", "111111110"},
        {"F5", "123456786"}, {"F13", "01.07.2017"}, {"F6", "7501020018"}, {"F7", "0"},
        {"F8", "Мария"},     {"F9", "Иванова"},  {"F10", "Петрова"},   {"F11", ""},
        {"F12", ""},         {"F14", "68134"},   {"F14A", "гр.София"}, {"IntID", "00002"},
        {"Exported", "1"},   {"Filename", "мигрирани данни"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(Cp1251ToUtf8(table.GetFieldString(column)), value) << column;
    // Both separators stay in the backup name even with the owner parts empty: __123_2017.bak.
    EXPECT_TRUE(p.HasData("__123_2017.bak"));
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].text,
              "UTD123_2017.DBF е мигриран към UTD123_2025.DBF.  Старият файл се намира в " +
                  p.folders.DataDir() + " с име __123_2017.bak");
}

TEST(Bootstrap, TakenBackupNameGetsANumberSoTheTableIsCarriedOverOnlyOnce) {
    ProgramFolder p;
    WriteSettings(p, "123456786", "1");
    // The backup name the migration would choose is already taken.
    WriteFileBytes(p.Data("123456786_1_62_2017.bak"), "an earlier backup");
    test::CreateTable(p.Data("UTD62_2017.DBF"), kOld62Specs);
    Add2017Art62Row(p.Data("UTD62_2017.DBF"), "7501020018", "1");
    Messages messages;
    // Two runs: the second must find nothing left to carry over.
    RunBootstrap(p.folders, messages.Sink());
    RunBootstrap(p.folders, messages.Sink());

    // Only one carried row, despite the two runs.
    EXPECT_EQ(ColumnOf(p.Data("UTD62_2025.DBF"), "F5"), (std::vector<std::string>{"7501020018"}));
    // The earlier backup keeps its own content.
    EXPECT_EQ(ReadFileBytes(p.Data("123456786_1_62_2017.bak")), "an earlier backup");
    // The new backup gets the suffix _2 before its extension.
    EXPECT_TRUE(p.HasData("123456786_1_62_2017_2.bak"));
    EXPECT_FALSE(p.HasData("UTD62_2017.DBF"));
    ASSERT_EQ(messages.list.size(), 1u);
    // The message names the numbered backup, not the taken name.
    EXPECT_NE(messages.list[0].text.find(" с име 123456786_1_62_2017_2.bak"), std::string::npos);
}

TEST(Bootstrap, Old2017TableLackingAColumnIsNotCarriedOverAtAll) {
    ProgramFolder p;
    auto specs = kOld62Specs;
    // Removes the F3FLAG spec from the old layout.
    specs.erase(std::find(specs.begin(), specs.end(), "F3FLAG;C;1;0"));
    test::CreateTable(p.Data("UTD62_2017.DBF"), specs);
    test::AddRow(p.Data("UTD62_2017.DBF"), {{"F4", "7501020018"}});
    try {
        RunBootstrap(p.folders, nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The error names the table path and the missing field, joined by "->".
        EXPECT_EQ(std::string(e.what()),
                  "There is no field name " + p.Data("UTD62_2017.DBF") + "->F3FLAG");
    }
    // Nothing is carried over: the old table stays under its name, no backup is made, and no row
    // reaches the new table.
    EXPECT_TRUE(p.HasData("UTD62_2017.DBF"));
    EXPECT_FALSE(p.HasData("__62_2017.bak"));
    EXPECT_TRUE(ColumnOf(p.Data("UTD62_2025.DBF"), "F5").empty());
}

// Runs the bootstrap where the data folder's permissions bind: in a child
// process without the superuser's rights. "refused" when it failed with an
// rvm::Error; nothing where no such child can be had.
std::optional<std::string> BootstrapWithoutWriteRights(const rvm::AppFolders& folders) {
    // The lambda runs in the child and returns its outcome as text. Only an rvm::Error counts as
    // "refused"; other exceptions are not caught here.
    return test::OutcomeWithoutRights([&]() -> std::string {
        try {
            RunBootstrap(folders, nullptr);
        } catch (const Error&) {
            return "refused";
        }
        return "started";
    });
}

TEST(Bootstrap, ReadOnlyDataFolderGivesAnErrorAndRenamesNothing) {
    // Skipped where the process cannot start a child with fewer rights.
    if (!test::LesserRightsApart()) GTEST_SKIP() << test::kNoLesserRights;
    ProgramFolder p;
    test::CreateTable(p.Data("firms.dbf"), OldEmployerFieldSpecs());
    const std::string old = ReadFileBytes(p.Data("firms.dbf"));
    // Only the data folder is closed to writing (the program folder stays
    // open to the unprivileged child).
    fs::permissions(p.folders.AppDir(), fs::perms(0777));
    // Read and execute only: the child can list the data folder but not create, rename or delete
    // files in it.
    fs::permissions(p.folders.DataDir(), fs::perms(0555));
    const std::optional<std::string> outcome = BootstrapWithoutWriteRights(p.folders);
    // The folder is restored right after the run and before any check, so that it can be cleaned
    // up even when an expectation fails.
    fs::permissions(p.folders.DataDir(), fs::perms(0755));
    EXPECT_EQ(outcome, "refused");
    // No backup was renamed into place and the register keeps its bytes.
    EXPECT_EQ(Names(p.folders.DataDir()), (std::vector<std::string>{"firms.dbf"}));
    EXPECT_EQ(ReadFileBytes(p.Data("firms.dbf")), old);
}

TEST(Bootstrap, DataFolderMadeByAnotherDbfWriterIsUpgradedAndMigrated) {
    // Needs a Python with the dbf and dbfread packages.
    RVM_SKIP_WITHOUT_PYTHON();
    ProgramFolder p;
    WriteSettings(p, "123456786", "1");
    std::string out;
    // A third-party DBF writer creates the tables under names in a different letter case from the
    // program's own (FIRMS.DBF, utd62_2017.dbf). The checks below read them as firms.dbf and
    // UTD62_2025.DBF.
    int rc = test::RunPython(
        "import dbf\n"
        "firms = dbf.Table('" + p.Data("FIRMS.DBF") + "', 'INTCNT C(50); ONAME C(50); ONO C(13); "
        "ONOFLAG C(1); CITY C(50); POSTCODE C(4); ADDRESS C(50); PHONE C(20); FAX C(20); TD C(2); "
        "NAME1 C(30); NAME2 C(30); NAME3 C(30); EGN C(10); FLAGEGN C(1); IDCDNO C(9); "
        "IDCDDATE C(10)', codepage='cp1251', dbf_type='db3')\n"
        "firms.open(dbf.READ_WRITE)\n"
        "firms.append({'intcnt': '00004', 'oname': 'Фирма', 'ono': '123456786', 'onoflag': '1',"
        " 'city': 'Бургас', 'address': 'ул. Морска 2', 'name1': 'Иван'})\n"
        "firms.close()\n"
        "old = dbf.Table('" + p.Data("utd62_2017.dbf") + "', 'F1 C(1); F2 C(1); F3 C(13); "
        "F3FLAG C(1); F4 C(10); F5 C(1); F6 C(50); F7 C(50); F8 C(50); F9 C(3); F10 C(5); "
        "F11 C(10); F14 C(15); F15 C(10); F18 C(200); F19 C(8); F20 C(200); F21 C(4); F22 C(10); "
        "F26 C(70); F27 C(10); F28 C(3); ERRFLAG C(1); ERRLINE C(5); ERRCODES C(50); INTID C(5); "
        "EXPORTED C(1); DATETIME C(20)', codepage='cp1251', dbf_type='db3')\n"
        "old.open(dbf.READ_WRITE)\n"
        "for egn, name in (('7501020018', 'Стоян'), ('8001010000', 'Йорданка')):\n"
        "    old.append({'f4': egn, 'f6': name, 'intid': '00004', 'exported': '1'})\n"
        "old.close()\n",
        out);
    // The script's output is shown when it fails.
    ASSERT_EQ(rc, 0) << out;
    Messages messages;
    RunBootstrap(p.folders, messages.Sink());

    EXPECT_TRUE(p.HasData("firms.bak"));
    // The register upgrade applies to this foreign file too: ADDRESSK is built from CITY and
    // ADDRESS.
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "ADDRESSK"),
              (std::vector<std::string>{"Бургас ул. Морска 2"}));
    EXPECT_EQ(ColumnOf(p.Data("firms.dbf"), "INTCNT"), (std::vector<std::string>{"00004"}));
    // Old F6 goes to new F7 and old F4 to F5, as in the migration test above.
    EXPECT_EQ(ColumnOf(p.Data("UTD62_2025.DBF"), "F7"),
              (std::vector<std::string>{"Стоян", "Йорданка"}));
    EXPECT_EQ(ColumnOf(p.Data("UTD62_2025.DBF"), "IntID"),
              (std::vector<std::string>{"00004", "00004"}));
    // The backup name again comes from the settings' owner number and flag.
    EXPECT_TRUE(p.HasData("123456786_1_62_2017.bak"));
    EXPECT_EQ(messages.list.size(), 1u);

    // And an independent reader reads what we made of it.
    rc = test::RunPython("from dbfread import DBF\n"
                         "for r in DBF('" + p.Data("UTD62_2025.DBF") + "', encoding='cp1251'):\n"
                         "    print(r['F5'], r['F7'], r['FILENAME'])\n",
                         out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "7501020018 Стоян мигрирани данни\n8001010000 Йорданка мигрирани данни\n");
}

// Runs the built tool with the given argument string, stores its exit code in rc and returns what
// it printed. The captured output includes stderr, because the refusal checked below is printed
// there by main.
std::string RunTool(const std::string& args, int& rc) {
    std::string out;
    rc = test::RunProgram(RVM_TOOL, args, out);
    return out;
}

TEST(InitTool, PreparesAProgramFolderAndSaysWhatItDid) {
    ProgramFolder p;
    int rc = -1;
    std::string out = RunTool("init " + p.dir.Path().string(), rc);
    EXPECT_EQ(rc, 0) << out;
    // One "created" line for each table from the bootstrap log, then the parameter check's line,
    // since a fresh folder has no complete employer parameters. The tool still exits with 0 in
    // that case.
    EXPECT_EQ(out,
              "created data/firms.dbf\n"
              "created data/UTD62_2025.DBF\n"
              "created data/UTD123_2025.DBF\n"
              "employer parameters incomplete: export counters not checked\n");
    EXPECT_TRUE(p.HasData("UTD123_2025.DBF"));
}

TEST(InitTool, RefusesAFolderWithoutDataFolder) {
    ProgramFolder p(/*withData=*/false);
    int rc = -1;
    std::string out = RunTool("init " + p.dir.Path().string(), rc);
    // 2 comes from main's handler for rvm::Error.
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(out, "rvmtool: Could not create file " + p.Data("firms.dbf") + "\n");
    // The failed run leaves nothing in the folder.
    EXPECT_TRUE(fs::is_empty(p.dir.Path()));

    // Settings without their data folder are not repaired either: such a
    // folder is refused before anything is written in it.
    const std::string settings = "[Owner]\r\nOwnerNo=1\r\n[Location]\r\nCity=X\r\n";
    WriteFileBytes(p.App("qm.ini"), settings);
    out = RunTool("init " + p.dir.Path().string(), rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(out, "rvmtool: Could not create file " + p.Data("firms.dbf") + "\n");
    // Settings stay untouched, and neither a lock file nor a data folder is made.
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), settings);
    EXPECT_EQ(Names(p.dir.Path()), (std::vector<std::string>{"qm.ini"}));
}

TEST(Bootstrap, StartClearsWhatKilledRunsOfOlderVersionsLeft) {
    ProgramFolder p;
    // Empty files in place of two tables: afterwards they hold complete tables with every column.
    WriteFileBytes(p.Data("firms.dbf"), "");
    WriteFileBytes(p.Data("UTD62_2025.DBF"), "");
    // Leftovers named ~rvm...tmp are removed from both the data folder and the program folder.
    WriteFileBytes(p.Data("~rvm1a2b.tmp"), "a killed pack's copy");
    WriteFileBytes(p.App("~rvmzz.tmp"), "a killed save's settings");
    // A .tmp file without the ~rvm prefix is the user's own and is kept.
    WriteFileBytes(p.Data("notes.tmp"), "the user's own");
    RunBootstrap(p.folders, nullptr);
    EXPECT_EQ(Names(p.folders.DataDir()),
              (std::vector<std::string>{"UTD123_2025.DBF", "UTD62_2025.DBF", "firms.dbf",
                                        "notes.tmp"}));
    // The program folder then holds only the data folder and the lock file.
    EXPECT_EQ(Names(p.dir.Path()), (std::vector<std::string>{"data", "rvm.lock"}));
    EXPECT_EQ(dbf::DbfTable(p.Data("UTD62_2025.DBF"), dbf::TableAccess::Read).Fields().size(),
              Art62FieldSpecs().size());
    EXPECT_EQ(dbf::DbfTable(p.Data("firms.dbf"), dbf::TableAccess::Read).Fields().size(), 20u);
}

// A journal the start cannot finish stays, is reported, and keeps every
// other operation from committing over it; once the obstacle is gone the
// next start finishes it.
TEST(Bootstrap, AnUnfinishedOperationIsFinishedOrReported) {
    ProgramFolder p;
    // A first run creates the tables, so that only the journal stands in the way of the next run.
    RunBootstrap(p.folders, nullptr);
    WriteFileBytes(p.Data("~rvmnew.tmp"), "the new table");
    // The rename target already exists, so the journal's step cannot be carried out.
    WriteFileBytes(p.Data("in_the_way.dbf"), "a file in the way");
    // Named as this system's program writes them, relative to the program
    // folder.
    const auto relative = [&](const std::string& name) {
        // Strips the program folder's path from the front of a data file's path.
        return p.Data(name).substr(p.folders.AppDir().size());
    };
    // A journal is a header line, an operation line, tab-separated steps and a closing "end" line.
    WriteFileBytes(p.App("rvm.journal"),
                   "rvm journal 1\noperation\ttables\nrename\t" + relative("~rvmnew.tmp") + "\t" +
                       relative("in_the_way.dbf") + "\nend\n");
    // The journal and the file it still needs both stay in place after the failed run.
    EXPECT_THROW(RunBootstrap(p.folders, nullptr), Error);
    EXPECT_TRUE(fs::exists(p.App("rvm.journal")));
    EXPECT_TRUE(p.HasData("~rvmnew.tmp")) << "what the journal still needs is kept";
    // While the unfinished journal exists, a new commit is refused even with the folder lock held.
    try {
        FolderLock lock(p.folders);
        CommitJournal(p.folders, {"tables", {}, {}});
        FAIL() << "committed over an unfinished operation";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("не е довършена"), std::string::npos);
    }

    // Once the obstacle is removed, the next start completes the rename and removes the journal.
    ASSERT_TRUE(fs::remove(p.Data("in_the_way.dbf")));
    RunBootstrap(p.folders, nullptr);
    EXPECT_FALSE(fs::exists(p.App("rvm.journal")));
    EXPECT_EQ(ReadFileBytes(p.Data("in_the_way.dbf")), "the new table");

    // Without its "end" line the journal is reported as damaged instead of being carried out.
    WriteFileBytes(p.App("rvm.journal"), "rvm journal 1\noperation\ttables\n");  // cut short
    try {
        RunBootstrap(p.folders, nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("е повреден"), std::string::npos) << e.what();
    }
}

// A journal is the folder's own: one that names a file outside the program
// folder and its data folder (planted, or copied from elsewhere) is carried
// out in no part, is put aside under another name, and the start says so.
TEST(Bootstrap, AJournalNamingFilesOutsideTheFolderIsPutAside) {
    // Each step leaves the allowed folders in a different way: an absolute target, an absolute
    // source, a parent-relative path, ".." inside a data path, a subfolder of the data folder, and
    // "." as target.
    const char* steps[] = {
        "rename\tdata/~rvmnew.tmp\t/tmp/rvm-outside-victim",
        "rename\t/tmp/rvm-outside-victim\tdata/UTD62_2025.DBF",
        "replace\tdata/~rvmnew.tmp\t../outside.dbf",
        "replace\tdata/~rvmnew.tmp\tdata/../../outside.dbf",
        "rename\tdata/~rvmnew.tmp\tdata/sub/inner.dbf",
        "rename\tdata/~rvmnew.tmp\t.",
    };
    for (const char* step : steps) {
        // A fresh program folder for each step, so that one step cannot affect the next.
        ProgramFolder p;
        const fs::path outside = p.dir.Path().parent_path() / "outside.dbf";
        // Leftovers from earlier runs are removed, so that the absence checks below test only this
        // run.
        fs::remove(outside);
        fs::remove("/tmp/rvm-outside-victim");
        RunBootstrap(p.folders, nullptr);
        WriteFileBytes(p.Data("~rvmnew.tmp"), "planted");
        // The table's bytes are kept to show that no step touched it.
        const std::string table = ReadFileBytes(p.Data("UTD62_2025.DBF"));
        WriteFileBytes(p.App("rvm.journal"),
                       std::string("rvm journal 1\noperation\ttables\n") + step + "\nend\n");
        try {
            RunBootstrap(p.folders, nullptr);
            ADD_FAILURE() << step << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("извън папката на програмата"), std::string::npos)
                << step << ": " << e.what();
            // The message also names the file the journal was moved to.
            EXPECT_NE(std::string(e.what()).find("rvm.journal.bad"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(p.App("rvm.journal"))) << step;
        EXPECT_TRUE(fs::exists(p.App("rvm.journal.bad"))) << step;
        EXPECT_FALSE(fs::exists("/tmp/rvm-outside-victim")) << step;
        EXPECT_FALSE(fs::exists(outside)) << step;
        // No step was carried out: neither outside path exists, and the table is unchanged.
        EXPECT_EQ(ReadFileBytes(p.Data("UTD62_2025.DBF")), table) << step;
        // The next start goes on as usual.
        EXPECT_NO_THROW(RunBootstrap(p.folders, nullptr)) << step;
    }
}

TEST(Bootstrap, ATemporaryFileHeldByARunningProgramIsLeftAlone) {
    ProgramFolder p;
    // The file stays open for the rest of the test, so it is still held while the bootstrap clears
    // its leftovers.
    dbf::OsFile held = dbf::OsFile::Create(p.Data("~rvmheld.tmp"), false);
    RunBootstrap(p.folders, nullptr);
    EXPECT_TRUE(p.HasData("~rvmheld.tmp"));
}

}  // namespace
}  // namespace rvm
