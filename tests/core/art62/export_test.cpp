// The export of the pending Art. 62 notifications and the re-creation of an
// earlier file, on a real program folder: the rows chosen, the file written,
// the marks, the counter; and the agreement of marks and file when another
// copy holds a row or the data folder cannot be written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/art62/art62_file.h"
#include "core/art62/export.h"
#include "core/base/data_files.h"
#include "core/base/folder_lock.h"
#include "core/dbf/dbf_dataset.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/filecheck/file_check.h"
#include "core/notifications/export_check.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/classifier_db.h"
#include "core/xml/safe_xml.h"
#include "support/apart.h"
#include "support/export_progress.h"
#include "support/notification_files.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "support/tables.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::Row;

// A conclusion, a change and a termination as the entry window stores them.
const Row kConclusion = {
    {"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "121759222"}, {"F4A", "0"},
    {"F5", "7501020018"}, {"F6", "0"}, {"F7", "  иван"}, {"F8", "Петров"}, {"F9", "Иванов"},
    {"F10", "05.01.2019"}, {"F12", "01"}, {"F14", "07.01.2019"}, {"F18", "1500.00"},
    {"F19", "24116004"}, {"F19A", "Счетоводител"}, {"F21", "6920"}, {"F22", "68134"},
    {"F23", "1"}, {"F23A", "08"}, {"F24", "20"}, {"F33", "0"}};
const Row kChange = {
    {"F1", "01"}, {"F2", "1"}, {"F3", "2"}, {"F4", "121759222"}, {"F5", "7501020018"},
    {"F6", "0"}, {"F7", "Иван"}, {"F8", "петров"}, {"F9", "Иванова"}, {"F10", "05.01.2019"},
    {"F12", "01"}, {"F14", "07.01.2019"}, {"F16", "01.03.2025"}, {"F16A", "02.03.2025"},
    {"F18", "1234.50"}, {"F19", "24116004"}, {"F21", "6920"}, {"F22", "68134"}, {"F23", "2"},
    {"F23A", "40"}, {"F24", "020"}, {"F33", "1"}};
const Row kTermination = {
    {"F1", "01"}, {"F2", "0"}, {"F3", "3"}, {"F4", "121759222"}, {"F5", "7501020018"},
    {"F6", "0"}, {"F7", "Иван"}, {"F9", "Иванов"}, {"F10", "05.01.2019"}, {"F12", "1"},
    {"F25", "10"}, {"F26", "31.03.2025"}, {"F27", "064"}, {"F28", "31.03.2025"},
    {"F30", "02"}, {"F30M", "3"}, {"F33", "0"}};
// Brought over from a 2017 table: no kind of notification, never exported.
const Row kMigrated = {{"F2", "0"}, {"F3", "1"}, {"F5", "7501020018"}, {"F7", "Стар"}};

Row Exported(Row row, const char* fileNumber, const char* line) {
    row.insert(row.end(), {{"EXPORTED", "1"},
                           {"INTID", fileNumber},
                           {"ERRLINE", line},
                           {"FILENAME", std::string("RVM121759222_") + fileNumber + ".xml"},
                           {"DATETIME", "03.02.2025 10:00:00"}});
    return row;
}

// A program folder whose active employer is 121759222 with the file counter
// at 7 and the given Art. 62 rows.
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
    std::string Table() const { return p.Data(Art62TableName); }
    std::string Data(const std::string& name) const { return p.Data(name); }
    std::vector<std::string> Column(const char* column) const {
        return test::ColumnOf(Table(), column);
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(p.folders.DataDir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    WrittenFile Export() const { return ExportArt62(p.folders, "121759222", "121759222"); }

    test::ProgramFolder p;
};

// Everything an export may change: the table's bytes, the settings (the
// counter) and the names in the data folder.
struct State {
    explicit State(const ExportFolder& f)
        : table(test::ReadFileBytes(f.Table())),
          settings(test::ReadFileBytes(f.p.App("qm.ini"))),
          files(f.DataFiles()) {}
    bool operator==(const State&) const = default;
    std::string table, settings;
    std::vector<std::string> files;
};

// The agency's schema, our own file check, and a reader of the declared
// encoding all accept the file.
void ExpectAccepted(const std::string& path) {
    ClassifierDb classifiers{test::DistData("NKPD2006.db")};
    const FileCheckResult r = CheckNotificationFile(
        path, NotificationKind::Art62, test::DistData("rvm_employ_restrict.xsd"), classifiers);
    EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << path << ": " << r.entries.front();
    // The Windows build has no xmllint or iconv at hand (kNoHostPrograms).
    if (!test::HostProgramsRun()) return;
    std::string out;
    EXPECT_EQ(test::Shell("xmllint --noout --schema " + test::DistData("rvm_employ_restrict.xsd") +
                              " " + path,
                          out),
              0)
        << out;
    EXPECT_EQ(test::Shell("iconv -f WINDOWS-1251 -t UTF-8 " + path + " >/dev/null", out), 0) << out;
}

int RowEnums(const std::string& path) {
    const std::string bytes = test::ReadFileBytes(path);
    int n = 0;
    for (std::size_t at = 0; (at = bytes.find("<rowenum>", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(Art62Export, MarksThePendingRowsWithTheNextFile) {
    ExportFolder f({Exported(kConclusion, "00007", "00001"), Exported(kChange, "00007", "00002"),
                    Exported(kTermination, "00007", "00003"), kConclusion, kChange});
    const std::vector<std::string> exportedBefore = {f.Column("DATETIME")[0],
                                                     f.Column("DATETIME")[1]};
    const ExportPreview preview = PreviewArt62Export(f.p.folders);
    EXPECT_EQ(preview.count, 2);
    EXPECT_EQ(preview.submitter, "не е въведено");
    EXPECT_FALSE(preview.submitterEntered);

    const WrittenFile file = ExportArt62(f.p.folders, " 121759222 ", "121759200");
    EXPECT_EQ(file.fileNumber, "00008");
    EXPECT_EQ(file.fileName, "RVM121759222_00008.xml");
    EXPECT_EQ(file.path, f.Data("RVM121759222_00008.xml"));
    EXPECT_EQ(file.count, 2);
    EXPECT_EQ(FileCounter(f.p.folders), 8);
    EXPECT_EQ(RowEnums(file.path), 2);
    EXPECT_NE(test::ReadFileBytes(file.path).find("<eik>121759222</eik>"), std::string::npos);
    ExpectAccepted(file.path);

    using V = std::vector<std::string>;
    EXPECT_EQ(f.Column("INTID"), (V{"00007", "00007", "00007", "00008", "00008"}));
    EXPECT_EQ(f.Column("EXPORTED"), (V{"1", "1", "1", "1", "1"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "00002", "00003", "00001", "00002"}));
    EXPECT_EQ(f.Column("FILENAME")[3], "RVM121759222_00008.xml");
    EXPECT_EQ(f.Column("FILENAME")[4], "RVM121759222_00008.xml");
    // F4 takes the identifier the window remembered, not the one in `eik`.
    EXPECT_EQ(f.Column("F4"), (V{"121759222", "121759222", "121759222", "121759200", "121759200"}));
    const V stamps = f.Column("DATETIME");
    EXPECT_EQ(V(stamps.begin(), stamps.begin() + 2), exportedBefore);
    EXPECT_EQ(stamps[3], stamps[4]);
    EXPECT_NE(stamps[3], "");
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));

    // The re-creation from either row, or from the number, writes the same
    // file again and changes nothing else; so does that of the earlier file.
    const std::string bytes = test::ReadFileBytes(file.path);
    const State before(f);
    fs::remove(file.path);
    const WrittenFile again = RecreateArt62(f.p.folders, "121759222", 5);
    EXPECT_EQ(again.fileNumber, "00008");
    EXPECT_EQ(again.path, file.path);
    EXPECT_EQ(again.count, 2);
    EXPECT_EQ(test::ReadFileBytes(again.path), bytes);
    EXPECT_EQ(RecreateArt62(f.p.folders, "121759222", 4).count, 2);
    EXPECT_EQ(RecreateArt62File(f.p.folders, "121759222", "00008").count, 2);
    EXPECT_EQ(test::ReadFileBytes(again.path), bytes);
    EXPECT_EQ(State(f), before);

    const WrittenFile earlier = RecreateArt62File(f.p.folders, "121759222", "00007");
    EXPECT_EQ(earlier.count, 3);
    EXPECT_EQ(RowEnums(earlier.path), 3);
    ExpectAccepted(earlier.path);
    EXPECT_EQ(FileCounter(f.p.folders), 8);
}

// The export tells how far it has got (see ProgressSeen).
TEST(Art62Export, TellsHowFarItHasGot) {
    ExportFolder f(std::vector<Row>(120, kConclusion));
    test::ProgressSeen progress(f.Data("RVM121759222_00008.xml"));
    EXPECT_EQ(ExportArt62(f.p.folders, "121759222", "121759222", progress.Callback()).count, 120);
    progress.ExpectAWholeExport();
}

// The value forms of every kind of column, a pending row without a kind in
// the middle and an exported row before the pending ones: the file is the
// one the file check's fixture holds, byte for byte.
TEST(Art62Export, WritesTheValueFormsAndPassesRowsWithoutAKind) {
    ExportFolder f({kConclusion, kMigrated,
                    {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F5", "7501020018"},
                     {"F7", "Изнесен"}, {"EXPORTED", "1"}, {"INTID", "00007"}},
                    kChange, kTermination});
    EXPECT_EQ(PreviewArt62Export(f.p.folders).count, 3);
    const WrittenFile file = f.Export();
    EXPECT_EQ(test::ReadFileBytes(file.path),
              test::ReadFileBytes(test::XmlFixture("RVM121759222_00008.xml")));
    const std::string bytes = test::ReadFileBytes(file.path);
    for (const char* element : {"<firstname>ИВАН</firstname>", "<contractdate>2019-01-05</contractdate>",
                                "<salary>1500</salary>", "<salary>1234.5</salary>",
                                "<workinghours>8</workinghours>", "<experience>020300</experience>",
                                "<codecorrection>0</codecorrection>"})
        EXPECT_NE(bytes.find(Utf8ToCp1251(element)), std::string::npos) << element;
    // The termination has no F23: no codehours in its rowenum.
    const std::size_t last = bytes.rfind("<rowenum>");
    EXPECT_EQ(bytes.find("<codehours>", last), std::string::npos);

    using V = std::vector<std::string>;
    EXPECT_EQ(f.Column("INTID"), (V{"00008", "", "00007", "00008", "00008"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "", "", "00002", "00003"}));
    EXPECT_EQ(f.Column("EXPORTED"), (V{"1", "", "1", "1", "1"}));
    EXPECT_EQ(f.Column("DATETIME")[1], "");

    // The rows of 00008 lie on both sides of the earlier file's row; taken
    // by their number they are all there.
    fs::remove(file.path);
    EXPECT_EQ(RecreateArt62File(f.p.folders, "121759222", "00008").count, 3);
    EXPECT_EQ(test::ReadFileBytes(file.path), bytes);
}

// The rows of a file with rows between them that no export takes (brought
// over from an old table) make one run: the re-creation from any of them
// writes the whole file. A pending row, or one brought over exported, belongs
// to no file of ours.
TEST(Art62Export, RecreationRunsAcrossRowsOfNoFile) {
    ExportFolder f({Exported(kMigrated, "00003", "00001"), Exported(kConclusion, "00007", "00001"),
                    kConclusion, kMigrated, kMigrated, kChange, kTermination});
    {
        dbf::DbfTable t(f.Table(), dbf::TableAccess::ReadWrite);
        t.GotoBottom();
        t.Delete();
    }
    const WrittenFile file = f.Export();
    EXPECT_EQ(file.count, 2);
    const std::string bytes = test::ReadFileBytes(file.path);
    for (std::uint32_t row : {3u, 6u}) {
        fs::remove(file.path);
        EXPECT_EQ(RecreateArt62(f.p.folders, "121759222", row).count, 2) << row;
        EXPECT_EQ(test::ReadFileBytes(file.path), bytes) << row;
    }
    const struct {
        std::uint32_t row;
        std::string message;
    } refused[] = {
        {4, "Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване."},
        {1, "Записът е пренесен от стара таблица без вид на документа и не е във файл за ЗЕФ "
            "No. 00003; файл не е създаден."},
        {7, "Записът 7 не съществува в " + f.Table() + "."},  // deleted
    };
    for (const auto& c : refused) {
        try {
            RecreateArt62(f.p.folders, "121759222", c.row);
            ADD_FAILURE() << c.row;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    try {
        RecreateArt62File(f.p.folders, "121759222", "00005");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Няма записи от файл за ЗЕФ No. 00005 в " + f.Table() + "; файл не е създаден.");
    }
}

// When the last row is exported or has no kind, or the table is empty, there
// is nothing to export, whatever the rows before: nothing changes.
TEST(Art62Export, NothingToExportChangesNothing) {
    const struct {
        const char* what;
        std::vector<Row> rows;
    } cases[] = {
        {"empty table", {}},
        {"last row exported", {kConclusion, Exported(kChange, "00007", "00001")}},
        {"last row without a kind", {kConclusion, kMigrated}},
    };
    for (const auto& c : cases) {
        ExportFolder f(c.rows);
        const State before(f);
        EXPECT_EQ(PreviewArt62Export(f.p.folders).count, 0) << c.what;
        try {
            f.Export();
            ADD_FAILURE() << c.what;
        } catch (const NothingToWrite& e) {
            EXPECT_EQ(std::string(e.what()), "Няма РВМ за включване в XML!    ") << c.what;
            EXPECT_FALSE(e.FileWritten());
        }
        EXPECT_EQ(State(f), before) << c.what;
    }
}

// An identifier that cannot name a file stops the export before a number is
// taken: the counter, the table and the folder stay as they were.
TEST(Art62Export, AnIdentifierThatCannotNameAFileChangesNothing) {
    ExportFolder f({kConclusion});
    const State before(f);
    try {
        ExportArt62(f.p.folders, "12/../x", "121759222");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("12/../x"), std::string::npos) << e.what();
    }
    EXPECT_EQ(State(f), before);
}

TEST(Art62Export, SubmitterForTheQuestion) {
    ExportFolder f({kConclusion});
    EmployerParameters v = ParametersFromSettings(f.p.folders);
    v.name1 = Utf8ToCp1251("Мария");
    v.name3 = Utf8ToCp1251("Колева");
    SaveSettings(f.p.folders, v);
    const ExportPreview preview = PreviewArt62Export(f.p.folders);
    EXPECT_EQ(preview.submitter, "Мария Колева");
    EXPECT_TRUE(preview.submitterEntered);
}

// The question before the export, exact to the blank: without an authorised
// person it says how to enter one (with a Latin "a" ending "бутонa").
TEST(Art62Export, Question) {
    const struct {
        int count;
        const char* submitter;
        bool entered;
        const char* text;
    } cases[] = {
        {2, "Мария Колева", true,
         "       Потвърдете създаване на файл за ЗЕФ     \n                        с 2 РВМ !\n\n"
         " Име на упълномощеното лице: [Мария Колева]\n\n"
         "       Ако данните ще се подават от упълномощено лице и\n"
         "       искате да промените името на упълномощеното лице\n"
         "       натиснете бутон No, излезте на главното меню и\n"
         "       изберете Параметри"},
        {1, "не е въведено", false,
         "       Потвърдете създаване на файл за ЗЕФ     \n                        с 1 РВМ !\n\n"
         " Име на упълномощеното лице: [не е въведено]\n\n"
         "       Ако данните ще се подават от упълномощено лице\n"
         "       и не сте въвели името на упълномощеното лице\n"
         "       натиснете бутон\x61 [No], излезте на главното меню\n"
         "       и изберете Параметри"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Art62ExportQuestion({c.count, c.submitter, c.entered}), c.text);
}

// The window's own data set, open and browsing, is no obstacle; a row that
// another copy of the program is changing, or the table held by another
// copy, is: nothing is written, marked or counted, and the export succeeds
// once the other copy lets go.
TEST(Art62Export, RowsHeldByAnotherCopy) {
    ExportFolder f({Exported(kConclusion, "00007", "00001"), kConclusion, kChange});
    dbf::DbfDataSet window;
    window.SetDatabaseName(f.p.folders.DataDirNoSlash());
    window.SetTableName(Art62TableName);
    window.Open();

    const State before(f);
    for (const std::vector<std::string>& holder :
         {std::vector<std::string>{RVM_PEER, "lock-record", f.Table(), "3"},
          std::vector<std::string>{RVM_PEER, "lock-record", f.Table(), "1"},
          std::vector<std::string>{RVM_PEER, "open", f.Table(), "exclusive"}}) {
        if (holder.back() == "exclusive") window.Close();  // it needs the table to itself
        test::Peer peer(holder);
        ASSERT_EQ(peer.ReadLine(), "ready") << holder[1];
        try {
            f.Export();
            ADD_FAILURE() << holder[1];
        } catch (const ExportFailed& e) {
            EXPECT_FALSE(e.FileWritten());
            EXPECT_NE(std::string(e.what()).find(
                          "Файлът за ЗЕФ не е създаден и нито един запис не е отбелязан като "
                          "изпратен."),
                      std::string::npos)
                << e.what();
        }
        // Read once the other copy has let go: a table held without sharing
        // cannot be read meanwhile on Windows.
        EXPECT_EQ(peer.Finish(), 0);
        EXPECT_EQ(State(f), before) << holder[1] << " " << holder.back();
    }
    // A copy whose table has an index attached locks its rows elsewhere.
    {
        test::TempDir elsewhere;
        dbf::DbfTable other(f.Table(), dbf::TableAccess::ReadWrite);
        other.CreateIndex(elsewhere.File("other.ndx"), "other", "", "F5");
        other.OpenIndex(elsewhere.File("other.ndx"), "other");
        other.Go(2);
        other.Edit();
        EXPECT_THROW(f.Export(), ExportFailed);
        EXPECT_EQ(State(f), before);
        other.Cancel();
    }
    window.Open();
    EXPECT_EQ(f.Export().count, 2);
    EXPECT_EQ(f.Column("INTID"), (std::vector<std::string>{"00007", "00008", "00008"}));
}

// Runs the export where the data folder's permissions bind: in a child
// process without the superuser's rights. Returns the outcome: "marked"
// when it succeeded, else "error: " + whether the file was written + the
// message.
std::string ExportWithoutRights(const ExportFolder& f) {
    return test::OutcomeWithoutRights([&]() -> std::string {
               try {
                   f.Export();
                   return "marked";
               } catch (const ExportFailed& e) {
                   return std::string("error: ") + (e.FileWritten() ? "written " : "not written ") +
                          e.what();
               } catch (const std::exception& e) {
                   return std::string("other: ") + e.what();
               }
           })
        .value_or("no child without rights");
}

// A data folder that cannot be written: no file and no mark. The number
// taken stays taken, so the next file skips it.
TEST(Art62Export, DataFolderThatCannotBeWritten) {
    if (!test::LesserRightsApart()) GTEST_SKIP() << test::kNoLesserRights;
    ExportFolder f({kConclusion, kChange});
    const std::string table = test::ReadFileBytes(f.Table());
    const std::vector<std::string> files = f.DataFiles();
    // The program folder and the table stay open to the unprivileged child.
    fs::permissions(f.p.folders.AppDir(), fs::perms(0777));
    fs::permissions(f.p.App("qm.ini"), fs::perms(0666));
    fs::permissions(f.p.App(LockFileName), fs::perms(0666));
    fs::permissions(f.Table(), fs::perms(0666));
    fs::permissions(f.p.folders.DataDir(), fs::perms(0555));
    const std::string outcome = ExportWithoutRights(f);
    fs::permissions(f.p.folders.DataDir(), fs::perms(0755));
    EXPECT_EQ(outcome.rfind("error: not written Файлът за ЗЕФ RVM121759222_00008.xml не може да "
                            "бъде записан в " +
                                f.p.folders.DataDirNoSlash() + " (",
                            0),
              0u)
        << outcome;
    EXPECT_NE(outcome.find("). Номер 00008 остава неизползван. Файлът за ЗЕФ не е създаден и "
                           "нито един запис не е отбелязан като изпратен."),
              std::string::npos)
        << outcome;
    EXPECT_EQ(test::ReadFileBytes(f.Table()), table);
    EXPECT_EQ(f.DataFiles(), files);
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));
    EXPECT_EQ(FileCounter(f.p.folders), 8);

    EXPECT_EQ(f.Export().fileNumber, "00009");
    EXPECT_EQ(f.Column("INTID"), (std::vector<std::string>{"00009", "00009"}));
}

// An export whose marking did not finish left its journal; the next export
// (or the start) finishes it before anything else, and the rows carry that
// file's marks, not the new one's.
TEST(Art62Export, FinishesAnExportLeftInTheJournal) {
    ExportFolder f({kConclusion, kChange});
    // What an export leaves when it is stopped after putting its file in
    // place: the file, the journal, and rows not yet marked.
    Art62Document doc("121759222");
    {
        dbf::DbfTable t(f.Table(), dbf::TableAccess::Read);
        for (t.GotoTop(); !t.Eof(); t.Next()) doc.AddRow(t);
    }
    test::WriteFileBytes(f.Data("~rvm1.tmp"), doc.Bytes());
    SetFileCounter(f.p.folders, 8);
    {
        FolderLock lock(f.p.folders);
        WriteJournal(f.p.folders,
                     {Art62ExportOperation,
                      {"00008", "01.02.2025 9:07:03", "121759222", "121759200", "1-2"},
                      {{f.Data("~rvm1.tmp"), f.Data("RVM121759222_00008.xml"), true}}});
    }

    EXPECT_EQ(PreviewArt62Export(f.p.folders).count, 0);
    EXPECT_FALSE(fs::exists(f.p.App(JournalFileName)));
    EXPECT_EQ(test::ReadFileBytes(f.Data("RVM121759222_00008.xml")), doc.Bytes());
    using V = std::vector<std::string>;
    EXPECT_EQ(f.Column("INTID"), (V{"00008", "00008"}));
    EXPECT_EQ(f.Column("DATETIME"), (V{"01.02.2025 9:07:03", "01.02.2025 9:07:03"}));
    EXPECT_EQ(f.Column("F4"), (V{"121759200", "121759200"}));
    EXPECT_EQ(f.Column("ERRLINE"), (V{"00001", "00002"}));
    EXPECT_EQ(FileCounter(f.p.folders), 8);

    // A journal naming rows that are neither pending nor of its file (the
    // table was replaced meanwhile) marks nothing and stays for the user.
    test::AddRow(f.Table(), kTermination);
    test::WriteFileBytes(f.Data("~rvm2.tmp"), doc.Bytes());
    {
        FolderLock lock(f.p.folders);
        WriteJournal(f.p.folders,
                     {Art62ExportOperation,
                      {"00009", "01.02.2025 9:07:03", "121759222", "121759222", "2-3"},
                      {{f.Data("~rvm2.tmp"), f.Data("RVM121759222_00009.xml"), true}}});
    }
    const std::string table = test::ReadFileBytes(f.Table());
    try {
        RunBootstrap(f.p.folders, nullptr);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("запис 2 не е нито чакащ, нито от файл 00009"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::ReadFileBytes(f.Table()), table);
    EXPECT_TRUE(fs::exists(f.p.App(JournalFileName)));
}

// ---- rvmtool export ----------------------------------------------------------

int RunTool(const std::string& args, std::string& out) {
    return test::RunProgram(RVM_TOOL, "export " + args, out);
}

// The export and the re-creation without questions, each file copied into
// a folder; every file the tool writes passes the tool's own check.
TEST(Art62ExportTool, WritesCopiesAndWritesAgain) {
    ExportFolder f({Exported(kConclusion, "00007", "00001"), kConclusion, kChange});
    const std::string app = f.p.folders.AppDir();
    const std::string out = f.p.App("out");
    fs::create_directory(out);
    const std::string written = f.Data("RVM121759222_00008.xml");
    std::string printed;
    ASSERT_EQ(RunTool("62 " + app + " --to " + out, printed), 0) << printed;
    const std::string copied = (fs::path(out) / "RVM121759222_00008.xml").string();
    EXPECT_EQ(printed, written + "\n" + copied + "\n");
    EXPECT_EQ(test::ReadFileBytes(copied), test::ReadFileBytes(written));
    EXPECT_EQ(RowEnums(written), 2);
    EXPECT_EQ(f.Column("F4"), (std::vector<std::string>{"121759222", "121759222", "121759222"}));
    EXPECT_EQ(FileCounter(f.p.folders), 8);
    std::string check;
    EXPECT_EQ(test::RunProgram(RVM_TOOL, "check " + written + " --app-dir " + RVM_DIST, check),
              0)
        << check;

    const State before(f);
    ASSERT_EQ(RunTool("62 " + app, printed), 1);
    EXPECT_EQ(printed, "rvmtool: Няма РВМ за включване в XML!    \n");
    for (const char* number : {"8", "00008"}) {
        fs::remove(written);
        ASSERT_EQ(RunTool("62 " + app + " --again " + number, printed), 0) << printed;
        EXPECT_EQ(printed, written + "\n");
        EXPECT_EQ(State(f), before);
    }
    ASSERT_EQ(RunTool("62 " + app + " --again 7 --to " + out, printed), 0) << printed;
    EXPECT_EQ(RowEnums((fs::path(out) / "RVM121759222_00007.xml").string()), 1);
    EXPECT_EQ(RunTool("62 " + app + " --again 00005", printed), 1);
    EXPECT_EQ(printed, "rvmtool: Няма записи от файл за ЗЕФ No. 00005 в " + f.Table() +
                           "; файл не е създаден.\n");

    // The file is written before a copy that fails.
    EXPECT_EQ(RunTool("62 " + app + " --again 8 --to " + f.p.App("missing"), printed), 2);
    EXPECT_EQ(printed, written + "\nrvmtool: Неуспешен опит за копиране на " + written +
                           " в <Dir> " + f.p.App("missing") + "\n");
    for (const std::string& wrong :
         std::vector<std::string>{"", "123", "62", "62 " + app + " --again x",
                                  "62 " + app + " --to", "62 " + app + " --letter"})
        EXPECT_EQ(RunTool(wrong, printed), 2) << wrong;
}

// The cover letter of the written file, laid out with no display at all and
// read back from the PDF; without the report project the file is still
// written and the tool says why there is no letter.
TEST(Art62ExportTool, WritesTheCoverLetter) {
    ExportFolder f({kConclusion, kChange});
    fs::copy_file(std::string(RVM_DIST) + "/qm.rav", f.p.App("qm.rav"));
    const std::string app = f.p.folders.AppDir();
    const std::string written = f.Data("RVM121759222_00008.xml");
    const std::string pdf = f.p.App("letter.pdf");
    const std::string tool = "export 62 " + app;
    std::string printed;
    const int rc = test::ToolWithoutDisplay(tool + " --letter " + pdf, printed);
    if (rc == 2 && printed.find(test::kNoPainter) != std::string::npos) GTEST_SKIP() << printed;
    ASSERT_EQ(rc, 0) << printed;
    EXPECT_EQ(printed, written + "\n" + pdf + "\n");
    EXPECT_TRUE(fs::exists(pdf));
    // The letter's text is read back by the host's pdftotext (kNoHostPrograms).
    if (test::HostProgramsRun()) {
        std::string text;
        ASSERT_EQ(test::Shell("pdftotext -layout " + pdf + " - | tr -s ' \\n' ' '", text), 0)
            << "pdftotext (Debian poppler-utils): " << text;
        for (const char* part : {"ПРИДРУЖИТЕЛНО ПИСМО", "Работодател: Фирма", "1 2 1 7 5 9 2 2 2",
                                 "Представлявано от: Петър Петров",
                                 "чл. 62, ал. 5 от Кодекса на труда 2 бр.",
                                 "чл. 123 от Кодекса на труда 0 бр."})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    fs::remove(f.p.App("qm.rav"));
    fs::remove(written);
    EXPECT_EQ(test::ToolWithoutDisplay(tool + " --again 8 --letter " + f.p.App("again.pdf"), printed),
              2);
    EXPECT_EQ(printed, written + "\nrvmtool: Не е намерен файлът с шаблоните на справките \"" +
                           app + "qm.rav\".\n");
    EXPECT_TRUE(fs::exists(written));
    EXPECT_FALSE(fs::exists(f.p.App("again.pdf")));
}

TEST(Art62ExportTool, NeedsAnActiveEmployer) {
    test::ProgramFolder p;
    RunBootstrap(p.folders, nullptr);
    std::string printed;
    EXPECT_EQ(RunTool("62 " + p.folders.AppDir(), printed), 1);
    EXPECT_EQ(printed, "rvmtool: Няма активна фирма в " + p.folders.AppDir() + ".\n");
}

// ---- rows that never passed the check before storing ---------------------------

Row Without(Row row, std::initializer_list<const char*> columns) {
    for (const char* column : columns)
        std::erase_if(row, [&](const auto& cell) { return cell.first == column; });
    return row;
}

Row With(Row row, const Row& changes) {
    for (const auto& [column, value] : changes) {
        auto at = std::find_if(row.begin(), row.end(),
                               [&](const auto& cell) { return cell.first == column; });
        if (at == row.end())
            row.push_back({column, value});
        else
            at->second = value;
    }
    return row;
}

std::string Message(int code) { return std::string(ErrorCatalogue(code).message); }

// A row can reach the table without the window's check before storing: a
// record left half-filled in the window, or a row another program wrote.
// The export checks every row it is about to write as the window checks a
// record (the record check, and no second pending notice with the same key);
// one that fails stops the export before the file number is taken, and the
// refusal names each such row.
TEST(Art62ExportCheck, RowsThatFailTheCheckStopTheExport) {
    const Row sent = Exported(kConclusion, "00007", "00001");
    const struct {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::string> lines;  // one per refused row
    } cases[] = {
        {"a conclusion without its contract date",
         {sent, Without(kConclusion, {"F10"})},
         {"Ред 2, ЕГН 7501020018: " + Message(43)}},
        {"a row without a basis stops at the basis",
         {kChange, Without(kConclusion, {"F10", "F12", "F14"})},
         {"Ред 2, ЕГН 7501020018: " + Message(11)}},
        {"a personal-number kind another program wrote",
         {With(kTermination, {{"F6", "5"}})},
         {"Ред 1, ЕГН 7501020018: " + Message(7)}},
        {"a second pending notice with the same key; the sent one does not count",
         {sent, kConclusion, kChange, kConclusion},
         {"Ред 4, ЕГН 7501020018: дублира РВМ на ред 2"}},
        {"every faulty row is named",
         {Without(kConclusion, {"F10"}), kChange, Without(kConclusion, {"F10"})},
         {"Ред 1, ЕГН 7501020018: " + Message(43),
          "Ред 3, ЕГН 7501020018: " + Message(43) + "; дублира РВМ на ред 1"}},
    };
    ClassifierDb classifiers{test::DistData("NKPD2006.db")};
    for (const auto& c : cases) {
        ExportFolder g(c.rows);
        const State untouched(g);
        // The check alone (before the question) and the export refuse alike.
        for (const bool exporting : {false, true}) {
            try {
                if (exporting)
                    ExportArt62(g.p.folders, "121759222", "121759222", {}, &classifiers);
                else
                    CheckArt62ExportRows(g.p.folders, "121759222", classifiers);
                ADD_FAILURE() << c.what << ": not refused";
            } catch (const RowsRefused& e) {
                std::vector<std::string> lines;
                for (const RefusedRow& row : e.Rows()) lines.push_back(RefusedRowLine(row));
                EXPECT_EQ(lines, c.lines) << c.what;
                EXPECT_FALSE(e.FileWritten());
                for (const std::string& line : c.lines)
                    EXPECT_NE(std::string(e.what()).find(line + "\n"), std::string::npos)
                        << e.what();
            }
            EXPECT_EQ(State(g), untouched) << c.what;
            EXPECT_EQ(FileCounter(g.p.folders), 7) << c.what;
        }
    }

    // Rows the window stored pass the check and are written.
    ExportFolder f({sent, kConclusion, kChange, kTermination});
    CheckArt62ExportRows(f.p.folders, "121759222", classifiers);
    EXPECT_EQ(ExportArt62(f.p.folders, "121759222", "121759222", {}, &classifiers).count, 3);
}

// The tool refuses a folder whose pending row another program wrote
// incomplete: one line per faulty row, exit code 2, nothing written.
TEST(Art62ExportTool, RefusesRowsThatFailTheCheck) {
    ExportFolder f({Exported(kConclusion, "00007", "00001"), kChange});
    // Another dBase program adds a conclusion without dates or basis.
    test::AddRow(f.Table(), Without(kConclusion, {"F10", "F14", "F12"}));
    test::AddRow(f.Table(), kChange);
    const State before(f);
    std::string printed;
    EXPECT_EQ(RunTool("62 " + f.p.folders.AppDir(), printed), 2);
    EXPECT_EQ(printed,
              "rvmtool: Файлът за ЗЕФ не е създаден: РВМ, които не са преминали проверката:\n"
              "rvmtool: Ред 3, ЕГН 7501020018: " + Message(11) + "\n"
              "rvmtool: Ред 4, ЕГН 7501020018: дублира РВМ на ред 2\n");
    EXPECT_EQ(State(f), before);
    EXPECT_EQ(FileCounter(f.p.folders), 7);
}

TEST(Art62Export, CopyIntoFolderReplacesAFileOfTheSameName) {
    test::TempDir dir;
    fs::create_directory(dir.Path() / "out");
    test::WriteFileBytes(dir.File("RVM1_00001.xml"), "new");
    test::WriteFileBytes(dir.File("out/RVM1_00001.xml"), "old");
    // What a copy killed half way left behind goes with the next copy.
    test::WriteFileBytes(dir.File("out/~rvm0a1b2c.tmp"), "<?xml half");
    EXPECT_TRUE(CopyIntoFolder(dir.File("RVM1_00001.xml"), dir.File("out")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("out/RVM1_00001.xml")), "new");
    EXPECT_FALSE(fs::exists(dir.File("out/~rvm0a1b2c.tmp")));
    EXPECT_TRUE(CopyIntoFolder(dir.File("RVM1_00001.xml"), dir.Path().string()));  // itself
    EXPECT_EQ(test::ReadFileBytes(dir.File("RVM1_00001.xml")), "new");
    EXPECT_FALSE(CopyIntoFolder(dir.File("RVM1_00001.xml"), dir.File("missing")));
    EXPECT_FALSE(CopyIntoFolder(dir.File("missing.xml"), dir.File("out")));
}

}  // namespace
}  // namespace rvm
