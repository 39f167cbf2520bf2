// The export of the pending Art. 123 notifications and the re-creation of an
// earlier file, on a real program folder: the rows chosen and counted, the
// file written, the marks with the batch's header, the counter; a row held by
// another copy; the texts the window shows around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/art123/export.h"
#include "core/base/data_files.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/filecheck/file_check.h"
#include "core/notifications/export_check.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/classifier_db.h"
#include "support/export_progress.h"
#include "support/notification_files.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::Row;
using V = std::vector<std::string>;

const Art123Header kHeader{"01", "0", "1", "831826256", "01.02.2025", ""};

// A row about `person` as the window stores it in the batch of kHeader.
Row Person(const std::string& person, const std::string& firstName = "Иван",
           const std::string& middleName = "") {
    return {{"F1", "01"},          {"F2", "0"},       {"F3", "1"},
            {"F4", "831826256"},   {"F5", "121759222"}, {"F6", person},
            {"F7", "0"},           {"F8", firstName}, {"F9", middleName},
            {"F10", "Иванов"},     {"F11", "05.01.2019"}, {"F12", "01"},
            {"F13", "01.02.2025"}, {"F14", "68134"}};
}

// The row of file `fileNumber` at `line`, sent by an earlier batch.
Row Sent(const std::string& person, const char* fileNumber, const char* line) {
    Row row = Person(person, "Изпратен");
    for (auto& [column, value] : row) {
        if (column == "F2") value = "1";
        if (column == "F4") value = "130123458";
        if (column == "F13") value = "15.01.2025";
    }
    row.insert(row.end(), {{"EXPORTED", "1"},
                           {"INTID", fileNumber},
                           {"ERRLINE", line},
                           {"FILENAME", std::string("RVM123_121759222-") + fileNumber + ".xml"},
                           {"DATETIME", "03.02.2025 10:00:00"}});
    return row;
}

// A program folder whose active employer is 121759222 with the file counter
// at 7 and the given Art. 123 rows.
struct ExportFolder {
    explicit ExportFolder(const std::vector<Row>& rows) {
        RunBootstrap(p.folders, nullptr);
        // The classifiers the export checks its rows with, as installed.
        fs::copy_file(test::DistData("NKPD2006.db"), p.Data("NKPD2006.db"));
        SaveParameters(p.folders, ParameterMode::New,
                       test::CompleteEmployer("Фирма", "121759222", 1), true, false, nullptr);
        SetFileCounter(p.folders, 7);
        for (const Row& row : rows) test::AddRow(Table(), row);
    }
    std::string Table() const { return p.Data(Art123TableName); }
    V Column(const char* column) const { return test::ColumnOf(Table(), column); }
    V DataFiles() const {
        V names;
        for (const auto& e : fs::directory_iterator(p.folders.DataDir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    WrittenFile Export(const Art123Header& header = kHeader) const {
        return ExportArt123(p.folders, header, "121759222");
    }

    test::ProgramFolder p;
};

// Everything an export may change.
struct State {
    explicit State(const ExportFolder& f)
        : table(test::ReadFileBytes(f.Table())),
          settings(test::ReadFileBytes(f.p.App("qm.ini"))),
          files(f.DataFiles()) {}
    bool operator==(const State&) const = default;
    std::string table, settings;
    V files;
};

// The agency's schema (with xmllint), our own file check and a reader of the
// declared encoding all accept the file.
void ExpectAccepted(const std::string& path) {
    ClassifierDb classifiers{test::DistData("NKPD2006.db")};
    const FileCheckResult r = CheckNotificationFile(
        path, NotificationKind::Art123, test::DistData("rvm_123_employer.xsd"), classifiers);
    EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << path << ": " << r.entries.front();
    // The Windows build has no xmllint or iconv at hand (kNoHostPrograms).
    if (!test::HostProgramsRun()) return;
    std::string out;
    EXPECT_EQ(test::Shell("xmllint --noout --schema " + test::DistData("rvm_123_employer.xsd") +
                              " " + path,
                          out),
              0)
        << out;
    EXPECT_EQ(test::Shell("iconv -f WINDOWS-1251 -t UTF-8 " + path + " >/dev/null", out), 0) << out;
}

int RowEnums(const std::string& bytes) {
    int n = 0;
    for (std::size_t at = 0; (at = bytes.find("<rowenum>", at)) != std::string::npos; ++at) ++n;
    return n;
}

// The export tells how far it has got (see ProgressSeen).
TEST(Art123Export, TellsHowFarItHasGot) {
    std::vector<Row> rows;
    for (int i = 0; i < 120; ++i) rows.push_back(Person(std::to_string(8001010000LL + i), "Петър"));
    ExportFolder f(rows);
    test::ProgressSeen progress(f.p.Data("RVM123_121759222-00008.xml"));
    EXPECT_EQ(ExportArt123(f.p.folders, kHeader, "121759222", progress.Callback()).count, 120);
    progress.ExpectAWholeExport();
}

// Rows 1-3 of file 00007 and two pending rows: the question counts 2, the
// file 00008 holds them, and they carry its marks and the batch's header.
// The re-creation writes the same file and changes nothing.
TEST(Art123Export, MarksThePendingRowsWithTheNextFile) {
    ExportFolder f({Sent("6601010011", "00007", "00001"), Sent("7501020018", "00007", "00002"),
                    Sent("8001010013", "00007", "00003"), Person("9203151236"),
                    Person("7501020018", "петър")});
    const Art123ExportPreview preview = PreviewArt123Export(f.p.folders);
    EXPECT_EQ(preview.count, 2);

    const Art123Header changed{"01", "2", "1", "831826256", "02.02.2025", ""};
    const WrittenFile file = f.Export(changed);
    EXPECT_EQ(file.fileNumber, "00008");
    EXPECT_EQ(file.fileName, "RVM123_121759222-00008.xml");
    EXPECT_EQ(file.path, f.p.Data("RVM123_121759222-00008.xml"));
    EXPECT_EQ(file.count, 2);
    EXPECT_EQ(FileCounter(f.p.folders), 8);
    const std::string bytes = test::ReadFileBytes(file.path);
    EXPECT_EQ(RowEnums(bytes), 2);
    for (const char* element : {"<formereik>831826256</formereik>", "<eik>121759222</eik>",
                                "<codecorrection>2</codecorrection>",
                                "<changedate>2025-02-02</changedate>",
                                "<firstname>ПЕТЪР</firstname>"})
        EXPECT_NE(bytes.find(Utf8ToCp1251(element)), std::string::npos) << element;
    ExpectAccepted(file.path);

    EXPECT_EQ(f.Column("INTID"), (V{"00007", "00007", "00007", "00008", "00008"}));
    EXPECT_EQ(f.Column("EXPORTED"), (V{"1", "1", "1", "1", "1"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "00002", "00003", "00001", "00002"}));
    EXPECT_EQ(f.Column("FILENAME")[4], "RVM123_121759222-00008.xml");
    // The header goes into the rows of the new file only.
    EXPECT_EQ(f.Column("F2"), (V{"1", "1", "1", "2", "2"}));
    EXPECT_EQ(f.Column("F13"), (V{"15.01.2025", "15.01.2025", "15.01.2025", "02.02.2025",
                                  "02.02.2025"}));
    const V stamps = f.Column("DATETIME");
    EXPECT_EQ(stamps[0], "03.02.2025 10:00:00");
    EXPECT_EQ(stamps[3], stamps[4]);
    EXPECT_NE(stamps[3], "");
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));

    const State before(f);
    for (std::uint32_t row : {4u, 5u}) {
        fs::remove(file.path);
        const WrittenFile again = RecreateArt123(f.p.folders, row);
        EXPECT_EQ(again.fileName, file.fileName);
        EXPECT_EQ(again.count, 2);
        EXPECT_EQ(test::ReadFileBytes(again.path), bytes) << row;
    }
    EXPECT_EQ(RecreateArt123File(f.p.folders, "00008").count, 2);
    EXPECT_EQ(test::ReadFileBytes(file.path), bytes);
    EXPECT_EQ(State(f), before);

    // The earlier file, named after its own rows' employer.
    const WrittenFile earlier = RecreateArt123(f.p.folders, 2);
    EXPECT_EQ(earlier.fileName, "RVM123_121759222-00007.xml");
    EXPECT_EQ(earlier.count, 3);
    EXPECT_NE(test::ReadFileBytes(earlier.path).find("<formereik>130123458</formereik>"),
              std::string::npos);
    ExpectAccepted(earlier.path);
    EXPECT_EQ(FileCounter(f.p.folders), 8);
}

// A pending row between rows of an earlier file is written with the rows
// at the end, though the question counts only those; it takes the batch's
// header. The re-creation from any row of the new file finds all three,
// across the earlier file's row between them.
TEST(Art123Export, PendingRowAmongExportedRowsIsWrittenNotCounted) {
    ExportFolder f({Sent("6601010011", "00007", "00001"), Person("7501020018", "Иван", "Петров"),
                    Sent("8001010013", "00007", "00002"), Person("9203151236"),
                    Person("8001010013")});
    {
        // A deleted row is neither counted nor written.
        test::AddRow(f.Table(), Person("6601010011"));
        dbf::DbfTable t(f.Table(), dbf::TableAccess::ReadWrite);
        t.GotoBottom();
        t.Delete();
    }
    EXPECT_EQ(PreviewArt123Export(f.p.folders).count, 2);
    const WrittenFile file = f.Export();
    EXPECT_EQ(file.count, 3);
    const std::string bytes = test::ReadFileBytes(file.path);
    EXPECT_EQ(RowEnums(bytes), 3);
    EXPECT_NE(bytes.find(Utf8ToCp1251("<secondname>ПЕТРОВ</secondname>")), std::string::npos);
    ExpectAccepted(file.path);
    EXPECT_EQ(f.Column("INTID"), (V{"00007", "00008", "00007", "00008", "00008"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "00001", "00002", "00002", "00003"}));
    EXPECT_EQ(f.Column("F4"), (V{"130123458", "831826256", "130123458", "831826256",
                                 "831826256"}));

    for (std::uint32_t row : {2u, 4u, 5u}) {
        fs::remove(file.path);
        EXPECT_EQ(RecreateArt123(f.p.folders, row).count, 3) << row;
        EXPECT_EQ(test::ReadFileBytes(file.path), bytes) << row;
    }
}

// Every basis of the change the window offers goes into the file, and the
// file passes the program's own check: 10 and 11 as well as 1 to 9.
TEST(Art123Export, EveryBasisOfTheChangePassesTheFileCheck) {
    for (const char* basis : {"1", "9", "10", "11"}) {
        Row row = Person("7501020018");
        row[2].second = basis;  // F3
        ExportFolder f({row});
        Art123Header header = kHeader;
        header.changeBasis = basis;
        const WrittenFile file = f.Export(header);
        EXPECT_NE(test::ReadFileBytes(file.path).find(std::string("<correctiontype>") + basis +
                                                      "</correctiontype>"),
                  std::string::npos)
            << basis;
        ExpectAccepted(file.path);
    }
}

// An empty table, or an exported last row whatever lies before it: nothing
// new, nothing changed. A row in no file has no file to write again.
TEST(Art123Export, NothingNewChangesNothing) {
    const struct {
        const char* what;
        std::vector<Row> rows;
    } cases[] = {
        {"empty table", {}},
        {"last row exported", {Person("7501020018"), Sent("8001010013", "00007", "00001")}},
    };
    for (const auto& c : cases) {
        ExportFolder f(c.rows);
        const State before(f);
        EXPECT_EQ(PreviewArt123Export(f.p.folders).count, 0) << c.what;
        try {
            f.Export();
            ADD_FAILURE() << c.what;
        } catch (const NothingToWrite& e) {
            EXPECT_EQ(std::string(e.what()), "Няма нови РВМ !    ") << c.what;
        }
        EXPECT_EQ(State(f), before) << c.what;
    }

    ExportFolder f({Person("7501020018")});
    try {
        RecreateArt123(f.p.folders, 1);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване.");
    }
    EXPECT_THROW(RecreateArt123File(f.p.folders, "00005"), NothingToWrite);
    EXPECT_THROW(RecreateArt123(f.p.folders, 9), Error);
}

// An identifier that cannot name a file stops the export before a number is
// taken: the counter, the table and the folder stay as they were.
TEST(Art123Export, AnIdentifierThatCannotNameAFileChangesNothing) {
    ExportFolder f({Person("7501020018")});
    const State before(f);
    try {
        ExportArt123(f.p.folders, kHeader, "12/../x");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("12/../x"), std::string::npos) << e.what();
    }
    EXPECT_EQ(State(f), before);
}

// A row held by another copy of the program, an exported one included:
// nothing is written, marked or counted; once it lets go the export goes
// through. The window's own data set, browsing, is no obstacle.
TEST(Art123Export, RowsHeldByAnotherCopy) {
    ExportFolder f({Sent("6601010011", "00007", "00001"), Person("7501020018"),
                    Person("8001010013")});
    dbf::DbfDataSet window;
    window.SetDatabaseName(f.p.folders.DataDirNoSlash());
    window.SetTableName(Art123TableName);
    window.Open();
    const State before(f);
    for (const char* row : {"3", "1"}) {
        test::Peer peer({RVM_PEER, "lock-record", f.Table(), row});
        ASSERT_EQ(peer.ReadLine(), "ready");
        try {
            f.Export();
            ADD_FAILURE() << row;
        } catch (const ExportFailed& e) {
            EXPECT_FALSE(e.FileWritten());
            EXPECT_EQ(std::string(e.what()),
                      "Запис от " + f.Table() +
                          " се променя в друго копие на програмата. Опитайте отново, след като "
                          "то запише или откаже промяната. Файлът за ЗЕФ не е създаден и нито "
                          "един запис не е отбелязан като изпратен.");
        }
        EXPECT_EQ(State(f), before) << row;
        EXPECT_EQ(peer.Finish(), 0);
    }
    EXPECT_EQ(f.Export().count, 2);
    EXPECT_EQ(f.Column("INTID"), (V{"00007", "00008", "00008"}));
}

// An export whose marking did not finish left its journal: the next export
// finishes it first, and the rows carry that file's marks, not new ones.
// The journal an export of file `fileNumber` at `stamp` writes before it
// marks the rows `rows` (its file already in place).
void PlantExportJournal(const ExportFolder& f, const std::string& fileNumber,
                        const std::string& stamp, const std::string& rows) {
    FolderLock lock(f.p.folders);
    WriteJournal(f.p.folders,
                 {Art123ExportOperation,
                  {fileNumber, stamp, "01", "0", "1", "831826256", "01.02.2025", "121759222", rows},
                  {{f.p.Data("gone.tmp"), f.p.Data("RVM123_121759222-00008.xml"), true}}});
}

TEST(Art123Export, FinishesAnExportLeftInTheJournal) {
    ExportFolder f({Person("7501020018"), Person("8001010013")});
    const std::string table = test::ReadFileBytes(f.Table());
    f.Export();
    const V marked = f.Column("DATETIME");
    // Back to the table before its marks, with the journal the export wrote
    // before marking.
    test::WriteFileBytes(f.Table(), table);
    PlantExportJournal(f, "00008", marked[0], "1-2");
    try {
        f.Export();
        ADD_FAILURE();
    } catch (const NothingToWrite&) {
    }
    EXPECT_EQ(f.Column("INTID"), (V{"00008", "00008"}));
    EXPECT_EQ(f.Column("DATETIME"), marked);
    EXPECT_EQ(FileCounter(f.p.folders), 8);
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));

    // A journal naming a row of another file (the table was replaced
    // meanwhile) marks nothing and stays for the user.
    test::AddRow(f.Table(), Person("9203151236"));
    PlantExportJournal(f, "00009", marked[0], "2-3");
    const std::string before = test::ReadFileBytes(f.Table());
    try {
        RunBootstrap(f.p.folders, nullptr);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("запис 2 не е нито чакащ, нито от файл 00009"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::ReadFileBytes(f.Table()), before);
    EXPECT_TRUE(fs::exists(f.p.App(JournalFileName)));
}

// A row typed under another identifier of the new employer (the employer's
// number was mended since) has its FILENAME named after the number it had;
// when the marking is done again from the journal (the program was stopped
// after marking, before the journal went), that name stays, though the
// row's new-employer number is the active employer's by then.
TEST(Art123Export, MarkingAgainKeepsTheFileNamesWritten) {
    Row typedBefore = Person("8001010013");
    for (auto& [column, value] : typedBefore)
        if (column == "F5") value = "130123458";
    ExportFolder f({Person("7501020018"), typedBefore});
    f.Export();
    const V names = f.Column("FILENAME");
    ASSERT_EQ(names, (V{"RVM123_121759222-00008.xml", "RVM123_130123458-00008.xml"}));
    ASSERT_EQ(f.Column("F5"), (V{"121759222", "121759222"}));
    const V marked = f.Column("DATETIME");
    PlantExportJournal(f, "00008", marked[0], "1-2");
    RunBootstrap(f.p.folders, nullptr);
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));
    EXPECT_EQ(f.Column("FILENAME"), names);
    EXPECT_EQ(f.Column("INTID"), (V{"00008", "00008"}));
}

// The texts before the export, exact to the blank (the notices after it:
// core/notifications/file_delivery_test.cpp).
TEST(Art123Export, Questions) {
    ExportFolder f({Person("7501020018")});
    EmployerParameters v = ParametersFromSettings(f.p.folders);
    v.name1 = Utf8ToCp1251("Мария");
    v.name3 = Utf8ToCp1251("Колева");
    SaveSettings(f.p.folders, v);
    const Art123ExportPreview preview = PreviewArt123Export(f.p.folders);
    EXPECT_EQ(preview.submitter, "Мария Колева");
    EXPECT_EQ(Art123ExportQuestion(preview),
              "       Потвърдете създаване на файл за ЗЕФ     \n                        с 1 РВМ "
              "!\n\n име на приносител: Мария Колева\n(името на приносителя може да промените "
              "от Параметри) ");
    EXPECT_EQ(Art123RecreateQuestion(),
              " Повторно създаване XML за ЗЕФ     \n        и/или документи ?");
    EXPECT_EQ(Art123RecreateCaption("RVM123_121759222-00008.xml"),
              "група No.RVM123_121759222-00008.xml");
}

int RunTool(const std::string& args, std::string& out) {
    return test::RunProgram(RVM_TOOL, "export " + args, out);
}

// ---- rows that never passed the check before storing ---------------------------

Row Changed(Row row, const Row& changes) {
    for (const auto& [column, value] : changes)
        for (auto& cell : row)
            if (cell.first == column) cell.second = value;
    return row;
}

std::string Message(int code) { return std::string(ErrorCatalogue(code).message); }

// Every row about to be written is checked as it will stand marked (the
// batch's header, the active employer), the way the window checks a row
// before storing it; one that fails stops the export before the file
// number is taken, and the refusal names each such row.
TEST(Art123ExportCheck, RowsThatFailTheCheckStopTheExport) {
    const Row sent = Sent("6601010011", "00007", "00001");
    // A row another program wrote: no names, no contract date, no settlement.
    const Row bare = Changed(Person("8001010013"), {{"F8", ""}, {"F10", ""}, {"F11", ""},
                                                    {"F14", ""}});
    const struct {
        const char* what;
        std::vector<Row> rows;
        Art123Header header;
        std::vector<std::string> lines;  // one per refused row
    } cases[] = {
        {"a row without names, contract date and settlement",
         {sent, Person("7501020018"), bare},
         kHeader,
         {"Ред 3, ЕГН 8001010013: " + Message(59) + "; " + Message(60) + "; " + Message(105) +
          "; " + Message(42)}},
        {"a second pending row about the same person; the sent one does not count",
         {Person("6601010011"), Person("7501020018"), Person("7501020018")},
         kHeader,
         {"Ред 3, ЕГН 7501020018: дублира ЕГН от ред 2"}},
        {"a basis of the change beyond 11 in the batch's header",
         {Person("7501020018")},
         {"01", "0", "12", "831826256", "01.02.2025", ""},
         {"Ред 1, ЕГН 7501020018: " + Message(22)}},
        {"the header as marked, not the row's own values, is judged",
         {Changed(Person("7501020018"), {{"F3", "12"}})},
         {"01", "0", "1", "", "01.02.2025", ""},
         {"Ред 1, ЕГН 7501020018: " + Message(54)}},
    };
    ClassifierDb classifiers{test::DistData("NKPD2006.db")};
    for (const auto& c : cases) {
        ExportFolder f(c.rows);
        const State before(f);
        // The check alone (before the question) and the export refuse alike.
        for (const bool exporting : {false, true}) {
            try {
                if (exporting)
                    ExportArt123(f.p.folders, c.header, "121759222", {}, &classifiers);
                else
                    CheckArt123ExportRows(f.p.folders, c.header, "121759222", classifiers);
                ADD_FAILURE() << c.what << ": not refused";
            } catch (const RowsRefused& e) {
                V lines;
                for (const RefusedRow& row : e.Rows()) lines.push_back(RefusedRowLine(row));
                EXPECT_EQ(lines, c.lines) << c.what;
                EXPECT_FALSE(e.FileWritten());
            }
            EXPECT_EQ(State(f), before) << c.what;
            EXPECT_EQ(FileCounter(f.p.folders), 7) << c.what;
        }
    }

    // Rows the window stored pass the check and are written.
    ExportFolder f({sent, Person("7501020018"), Person("8001010013")});
    CheckArt123ExportRows(f.p.folders, kHeader, "121759222", classifiers);
    EXPECT_EQ(ExportArt123(f.p.folders, kHeader, "121759222", {}, &classifiers).count, 2);
}

// The tool refuses a folder whose pending row another program wrote
// incomplete: one line per faulty row, exit code 2, nothing written.
TEST(Art123ExportTool, RefusesRowsThatFailTheCheck) {
    ExportFolder f({Sent("6601010011", "00007", "00001"), Person("7501020018")});
    // Another dBase program adds a row of the batch with the person and no
    // names, contract, basis or settlement.
    test::AddRow(f.Table(), {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "831826256"},
                             {"F5", "121759222"}, {"F6", "8001010013"}, {"F7", "0"},
                             {"F13", "01.02.2025"}});
    const State before(f);
    std::string printed;
    EXPECT_EQ(RunTool("123 " + f.p.folders.AppDir(), printed), 2);
    EXPECT_EQ(printed,
              "rvmtool: Файлът за ЗЕФ не е създаден: РВМ, които не са преминали проверката:\n"
              "rvmtool: Ред 3, ЕГН 8001010013: " + Message(59) + "; " + Message(60) + "; " +
                  Message(105) + "; " + Message(11) + "; " + Message(42) + "\n");
    EXPECT_EQ(State(f), before);
    EXPECT_EQ(FileCounter(f.p.folders), 7);
}

// The export and the re-creation without questions, as for Art. 62: the
// batch's header is that of the last row; every file passes the tool's own
// check of the Art. 123 kind.
TEST(Art123ExportTool, WritesCopiesAndWritesAgain) {
    Row last = Person("8001010013");
    last[1].second = "1";  // F2 of the batch, as the window spread it last
    ExportFolder f({Sent("6601010011", "00007", "00001"), Person("7501020018"), last});
    const std::string app = f.p.folders.AppDir();
    const std::string out = f.p.App("out");
    fs::create_directory(out);
    const std::string written = f.p.Data("RVM123_121759222-00008.xml");
    std::string printed;
    ASSERT_EQ(RunTool("123 " + app + " --to " + out, printed), 0) << printed;
    const std::string copied = (fs::path(out) / "RVM123_121759222-00008.xml").string();
    EXPECT_EQ(printed, written + "\n" + copied + "\n");
    EXPECT_EQ(test::ReadFileBytes(copied),
              test::ReadFileBytes(written));
    EXPECT_EQ(RowEnums(test::ReadFileBytes(written)), 2);
    EXPECT_EQ(f.Column("F2"), (V{"1", "1", "1"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "00001", "00002"}));
    std::string check;
    EXPECT_EQ(test::RunProgram(RVM_TOOL, "check " + written + " --kind 123 --app-dir " + RVM_DIST,
                               check),
              0)
        << check;

    const State before(f);
    ASSERT_EQ(RunTool("123 " + app, printed), 1);
    EXPECT_EQ(printed, "rvmtool: Няма нови РВМ !    \n");
    for (const char* number : {"8", "00008"}) {
        fs::remove(written);
        ASSERT_EQ(RunTool("123 " + app + " --again " + number, printed), 0) << printed;
        EXPECT_EQ(printed, written + "\n");
        EXPECT_EQ(State(f), before);
    }
    ASSERT_EQ(RunTool("123 " + app + " --again 7 --to " + out, printed), 0) << printed;
    EXPECT_EQ(RowEnums(test::ReadFileBytes((fs::path(out) / "RVM123_121759222-00007.xml").string())), 1);
    EXPECT_EQ(RunTool("123 " + app + " --again 00005", printed), 1);
    EXPECT_EQ(printed, "rvmtool: Няма записи от файл за ЗЕФ No. 00005 в " + f.Table() +
                           "; файл не е създаден.\n");
    EXPECT_EQ(RunTool("123 " + app + " --again 8 --to " + f.p.App("missing"), printed), 2);
    EXPECT_EQ(printed, written + "\nrvmtool: Неуспешен опит за копиране на " + written +
                           " в <Dir> " + f.p.App("missing") + "\n");
    for (const std::string& wrong : V{"124 " + app, "123", "123 " + app + " --again x"})
        EXPECT_EQ(RunTool(wrong, printed), 2) << wrong;
}

// The letter of an Art. 123 file counts its notifications under Art. 123
// and none under Art. 62, for the export and for the re-creation alike.
TEST(Art123ExportTool, WritesTheCoverLetter) {
    ExportFolder f({Person("7501020018"), Person("8001010013")});
    fs::copy_file(std::string(RVM_DIST) + "/qm.rav", f.p.App("qm.rav"));
    const std::string app = f.p.folders.AppDir();
    const std::string tool = "export 123 " + app;
    for (const std::string& args : V{"", " --again 8"}) {
        const std::string pdf = f.p.App("letter.pdf");
        std::string printed;
        const int rc = test::ToolWithoutDisplay(tool + args + " --letter " + pdf, printed);
        if (rc == 2 && printed.find(test::kNoPainter) != std::string::npos)
            GTEST_SKIP() << printed;
        ASSERT_EQ(rc, 0) << printed;
        EXPECT_EQ(printed, f.p.Data("RVM123_121759222-00008.xml") + "\n" + pdf + "\n");
        EXPECT_TRUE(fs::exists(pdf));
        // The letter's text is read back by the host's pdftotext (kNoHostPrograms).
        if (!test::HostProgramsRun()) {
            fs::remove(pdf);
            continue;
        }
        std::string text;
        ASSERT_EQ(test::Shell("pdftotext -layout " + pdf + " - | tr -s ' \\n' ' '", text), 0)
            << text;
        for (const char* part : {"ПРИДРУЖИТЕЛНО ПИСМО", "Работодател: Фирма",
                                 "чл. 62, ал. 5 от Кодекса на труда 0 бр.",
                                 "чл. 123 от Кодекса на труда 2 бр."})
            EXPECT_NE(text.find(part), std::string::npos) << args << part << "\n" << text;
        fs::remove(pdf);
    }
}

}  // namespace
}  // namespace rvm
