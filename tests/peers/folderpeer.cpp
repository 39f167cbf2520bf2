// Runs one operation of the program on a program folder in a process of its
// own, so that the crash tests can kill it at any system call; also prepares
// the folders they start from and prints a folder's contents in one
// comparable form.
//
// Where no system tracer can kill it (Windows), it kills itself through the
// core's file-change hook: "--kill-at KIND:N" ends the process just before
// the Nth call of that kind (write, flush, truncate, rename, delete, link),
// and "--count-calls FILE" writes how many calls of each kind the operation
// made, one "KIND COUNT" line each.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/art123/entry_rules.h"
#include "core/art123/export.h"
#include "core/art62/art62_file.h"
#include "core/art62/export.h"
#include "core/base/folder_lock.h"
#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/system.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/base/data_files.h"
#include "core/records/layouts.h"
#include "core/text/trim.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace rvm;

// ---- kill points ------------------------------------------------------------

constexpr std::array<const char*, 6> kChangeNames = {"write",  "flush",  "truncate",
                                                     "rename", "delete", "link"};

std::array<int, kChangeNames.size()> changeCounts{};
int killKind = -1;
int killAt = 0;

void CountChange(dbf::FileChange change) {
    const int kind = int(change);
    if (++changeCounts[std::size_t(kind)] == killAt && kind == killKind) test::KillThisProcess();
}

// "write:3": kills before the third write.
bool SetKillPoint(const std::string& point) {
    const std::size_t colon = point.find(':');
    if (colon == std::string::npos) return false;
    for (std::size_t k = 0; k < kChangeNames.size(); ++k)
        if (point.compare(0, colon, kChangeNames[k]) == 0) killKind = int(k);
    killAt = std::atoi(point.c_str() + colon + 1);
    return killKind >= 0 && killAt > 0;
}

void WriteCounts(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    for (std::size_t k = 0; k < kChangeNames.size(); ++k)
        if (changeCounts[k] > 0) std::fprintf(out, "%s %d\n", kChangeNames[k], changeCounts[k]);
    std::fclose(out);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// With an authorised person, so that the settings and the register rows
// carry every kind of value.
EmployerParameters Employer(const char* name, const char* ono, int kind) {
    EmployerParameters v = test::CompleteEmployer(name, ono, kind);
    v.name1 = "Ivan";
    v.name3 = "Ivanov";
    v.egn = "7501020018";
    v.flagEgn = 1;
    return v;
}

void Rows(const std::string& path, const char* column, std::initializer_list<const char*> values) {
    for (const char* v : values) test::AddRow(path, {{column, v}});
}

// A folder as an older program left it: settings without the newer keys, a
// register of the older layout, 2017 tables and no 2025 tables yet.
void MakeOldFolder(const AppFolders& f) {
    WriteBytes(f.AppDir() + "qm.ini",
               Utf8ToCp1251("[Counter]\r\nInternalRefCount=12\r\n[Owner]\r\nOwnerName=Фирма\r\n"
                            "OwnerNo=123456786\r\nOwnerNoFlag=1\r\n[Location]\r\nCity=Варна\r\n"
                            "Address=бул. Мир 1\r\n[Users]\r\nName1=Иван\r\n"));
    test::CreateTable(f.DataDir() + "firms.dbf", OldEmployerFieldSpecs());
    test::AddRow(f.DataDir() + "firms.dbf",
                 {{"INTCNT", "00012"}, {"ONAME", "Фирма"}, {"ONO", "123456786"}, {"ONOFLAG", "1"}});
    test::AddRow(f.DataDir() + "firms.dbf", {{"ONAME", "Друга"}, {"ONO", "7501020018"}, {"ONOFLAG", "0"}});
    test::CreateTable(f.DataDir() + Art62OldTableName, test::kOld62Specs);
    Rows(f.DataDir() + Art62OldTableName, "F4", {"8001010000", "8001010001", "8001010002"});
    test::CreateTable(f.DataDir() + Art123OldTableName, test::kOld123Specs);
    Rows(f.DataDir() + Art123OldTableName, "F5", {"8001010003", "8001010004"});
}

// Two employers with notifications, B active and A parked, counters 2 and 0.
void MakeTwoEmployers(const AppFolders& f) {
    RunBootstrap(f, nullptr);
    SaveParameters(f, ParameterMode::New, Employer("Фирма А", "123456786", 1), true, false, nullptr);
    Rows(f.DataDir() + Art62TableName, "F5", {"A62-1", "A62-2"});
    Rows(f.DataDir() + Art123TableName, "F6", {"A123"});
    SaveParameters(f, ParameterMode::New, Employer("Фирма Б", "7501020018", 0), true, true, nullptr);
    Rows(f.DataDir() + Art62TableName, "F5", {"B62-1", "B62-2", "B62-3"});
    Rows(f.DataDir() + Art123TableName, "F6", {"B123"});
    NextFileCounter(f);
    NextFileCounter(f);
    dbf::DbfTable t(f.DataDir() + Art62TableName, dbf::TableAccess::ReadWrite);
    t.Go(2);
    t.Delete();
}

// Every file of the program and data folders in name order: tables as their
// columns and live rows, other files as their bytes.
void PrintFolder(const std::string& dir, const std::string& prefix) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        if (fs::is_directory(path)) {
            PrintFolder(path.string(), prefix + name + "/");
            continue;
        }
        std::printf("== %s%s\n", prefix.c_str(), name.c_str());
        std::string ext = path.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".dbf") {
            dbf::DbfTable t(path.string(), dbf::TableAccess::Read);
            std::printf("records %u\n", unsigned(t.RecordCount()));
            for (const auto& field : t.Fields()) std::printf("%s;", field.name.c_str());
            std::printf("\n");
            for (t.GotoTop(); !t.Eof(); t.Next()) {
                for (int i = 1; i <= int(t.Fields().size()); ++i)
                    std::printf("%s|", t.GetFieldString(i).c_str());
                std::printf("\n");
            }
        } else {
            FILE* f = std::fopen(path.string().c_str(), "rb");
            char buffer[4096];
            std::size_t n;
            while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                std::fwrite(buffer, 1, n, stdout);
            if (f) std::fclose(f);
            std::printf("\n");
        }
    }
}

// The active employer 121759222 with the counter at 7, three rows of its
// file 00007 and then three pending rows, the middle one brought over from
// an old table without a kind of notification.
void MakeExportTable(const AppFolders& f) {
    RunBootstrap(f, nullptr);
    SaveParameters(f, ParameterMode::New, Employer("Фирма", "121759222", 1), true, false, nullptr);
    SetFileCounter(f, 7);
    const std::string table = f.DataDir() + Art62TableName;
    for (const char* line : {"00001", "00002", "00003"})
        test::AddRow(table, {{"F1", "01"}, {"F5", "7501020018"}, {"F7", "Изпратен"},
                             {"EXPORTED", "1"}, {"INTID", "00007"}, {"ERRLINE", line},
                             {"DATETIME", "03.02.2025 10:00:00"}});
    test::AddRow(table, {{"F1", "01"}, {"F5", "7501020018"}, {"F7", "Иван"}, {"F10", "05.01.2019"}});
    test::AddRow(table, {{"F5", "7501020018"}, {"F7", "Стар"}});
    test::AddRow(table, {{"F1", "02"}, {"F5", "7501020018"}, {"F7", "Петър"}, {"F18", "1234.50"}});
}

// The Art. 123 table of an export: rows of file 00007 with a pending row
// among them, and two pending rows at the end.
void AddArt123ExportRows(const AppFolders& f) {
    const std::string table = f.DataDir() + Art123TableName;
    const test::Row header = {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "831826256"},
                              {"F5", "121759222"}, {"F13", "01.02.2025"}};
    auto row = [&](const char* person, const char* name, test::Row marks) {
        test::Row r = header;
        r.insert(r.end(), {{"F6", person}, {"F7", "0"}, {"F8", name}, {"F10", "Иванов"},
                           {"F11", "05.01.2019"}, {"F12", "01"}, {"F14", "68134"}});
        r.insert(r.end(), marks.begin(), marks.end());
        test::AddRow(table, r);
    };
    auto sent = [](const char* line) -> test::Row {
        return {{"EXPORTED", "1"}, {"INTID", "00007"}, {"ERRLINE", line},
                {"DATETIME", "03.02.2025 10:00:00"}};
    };
    row("6601010011", "Изпратен", sent("00001"));
    row("7501020018", "Иван", {});
    row("6601010011", "Изпратен", sent("00002"));
    row("8001010013", "Петър", {});
    row("9203151236", "Мария", {});
}

void MakeArt123ExportTable(const AppFolders& f) {
    RunBootstrap(f, nullptr);
    SaveParameters(f, ParameterMode::New, Employer("Фирма", "121759222", 1), true, false, nullptr);
    SetFileCounter(f, 7);
    AddArt123ExportRows(f);
}

// Both tables with pending rows, for two exports at once.
void MakeBothExportTables(const AppFolders& f) {
    MakeExportTable(f);
    AddArt123ExportRows(f);
}

// A folder the tool prepared ("rvmtool init") made ready for the tool's
// exports: the active employer 121759222 with a conclusion and a change
// (Art. 62) and two people of one change of employer (Art. 123) pending,
// each as the entry windows store a row, so that they pass the check the
// export makes before writing.
void MakeToolExportRows(const AppFolders& f) {
    SaveParameters(f, ParameterMode::New, test::CompleteEmployer("Фирма", "121759222", 1), true,
                   false, nullptr);
    const std::string table62 = f.DataDir() + Art62TableName;
    test::AddRow(table62, {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "121759222"},
                           {"F4A", "0"}, {"F5", "7501020018"}, {"F6", "0"}, {"F7", "Иван"},
                           {"F8", "Петров"}, {"F9", "Иванов"}, {"F10", "05.01.2019"},
                           {"F12", "01"}, {"F14", "07.01.2019"}, {"F18", "1500.00"},
                           {"F19", "24116004"}, {"F19A", "Счетоводител"}, {"F21", "6920"},
                           {"F22", "68134"}, {"F23", "1"}, {"F23A", "08"}, {"F24", "20"},
                           {"F33", "0"}});
    test::AddRow(table62, {{"F1", "01"}, {"F2", "1"}, {"F3", "2"}, {"F4", "121759222"},
                           {"F5", "7501020018"}, {"F6", "0"}, {"F7", "Иван"}, {"F8", "Петров"},
                           {"F9", "Иванова"}, {"F10", "05.01.2019"}, {"F12", "01"},
                           {"F14", "07.01.2019"}, {"F16", "01.03.2025"}, {"F16A", "02.03.2025"},
                           {"F18", "1234.50"}, {"F19", "24116004"}, {"F21", "6920"},
                           {"F22", "68134"}, {"F23", "2"}, {"F23A", "40"}, {"F24", "020"},
                           {"F33", "1"}});
    for (const auto& [person, name] : {std::pair{"7501020018", "Иван"}, {"8001010013", "Петър"}})
        test::AddRow(f.DataDir() + Art123TableName,
                     {{"F1", "01"}, {"F2", "0"}, {"F3", "1"}, {"F4", "831826256"},
                      {"F5", "121759222"}, {"F6", person}, {"F7", "0"}, {"F8", name},
                      {"F10", "Иванов"}, {"F11", "05.01.2019"}, {"F12", "01"},
                      {"F13", "01.02.2025"}, {"F14", "68134"}});
}

// Holds the folder as an operation does until stdin closes; with `journal`
// it has committed a rename by then (of data/~rvmheld.tmp to
// data/held.txt) that it has not carried out.
void HoldFolder(const AppFolders& f, bool journal) {
    FolderLock lock(f);
    if (journal) {
        WriteBytes(f.DataDir() + "~rvmheld.tmp", "held");
        WriteJournal(f, {"tables", {}, {{f.DataDir() + "~rvmheld.tmp", f.DataDir() + "held.txt"}}});
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int c; (c = std::getchar()) != EOF;) {
    }
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (!fs::is_directory(e.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the export of MakeExportTable's folder must leave in agreement, in one
// comparable form: the files of both folders, the table without the time
// stamps (those of one file must be one), the file 00008, and whether its
// re-creation yields that file. The counter is left out: a number taken by
// an export that did not finish stays taken.
void PrintExportState(const AppFolders& f, NotificationKind kind) {
    const bool art62 = kind == NotificationKind::Art62;
    for (const auto& name : Names(f.AppDir())) std::printf("app: %s\n", name.c_str());
    for (const auto& name : Names(f.DataDir())) std::printf("data: %s\n", name.c_str());
    std::set<std::string> stamps;
    {
        dbf::DbfTable t(f.DataDir() + (art62 ? Art62TableName : Art123TableName),
                        dbf::TableAccess::Read);
        for (t.GotoTop(); !t.Eof(); t.Next()) {
            for (const auto& field : t.Fields())
                if (field.name != "DATETIME")
                    std::printf("%s|", t.GetFieldString(field.name).c_str());
            std::printf("\n");
            if (t.GetFieldString("INTID") == "00008") stamps.insert(t.GetFieldString("DATETIME"));
        }
    }
    std::printf("time stamps of 00008: %zu\n", stamps.size());
    const Cp1251 id{Trim(ActiveEmployerId(f))};
    const std::string path =
        f.DataDir() + (art62 ? Art62FileName(id, "00008") : Art123FileName(id, "00008"));
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
        std::printf("file 00008:\n%s\n", bytes.c_str());
    }
    try {
        if (art62)
            RecreateArt62File(f, id, "00008");
        else
            RecreateArt123File(f, "00008");
        FILE* in = std::fopen(path.c_str(), "rb");
        std::string again;
        char buffer[4096];
        for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            again.append(buffer, n);
        if (in) std::fclose(in);
        std::printf("re-creation: %s\n", bytes.empty() ? "rows without their file"
                                          : again == bytes ? "the same file"
                                                           : "another file");
    } catch (const Error&) {
        std::printf("re-creation: no rows of 00008\n");
    }
}

int Run(const std::string& op, const AppFolders& f, const std::vector<std::string>& rest) {
    if (op == "old") MakeOldFolder(f);
    else if (op == "two") MakeTwoEmployers(f);
    else if (op == "start") RunBootstrap(f, nullptr);
    else if (op == "snapshot") PrintFolder(f.AppDir(), "");
    else if (op == "next-counter") NextFileCounter(f);
    else if (op == "export-table") MakeExportTable(f);
    else if (op == "export-state") PrintExportState(f, NotificationKind::Art62);
    else if (op == "export123-table") MakeArt123ExportTable(f);
    else if (op == "export123-state") PrintExportState(f, NotificationKind::Art123);
    else if (op == "export-both-tables") MakeBothExportTables(f);
    else if (op == "tool-export-rows") MakeToolExportRows(f);
    else if (op == "hold") HoldFolder(f, false);
    else if (op == "hold-journal") HoldFolder(f, true);
    else if (op == "export" || op == "export123") {
        const Cp1251 id{Trim(ActiveEmployerId(f))};
        try {
            if (op == "export") {
                ExportArt62(f, id, id);
            } else {
                ExportArt123(f, HeaderOfLastRow(f), id);
            }
            std::printf("outcome: marked\n");
        } catch (const ExportFailed& e) {
            std::printf("outcome: %s\n%s\n", e.FileWritten() ? "written" : "nothing", e.what());
        }
    }
    else if (op == "switch") {
        if (rest.size() < 2) throw Error("switch needs a number and its kind");
        std::optional<EmployerRow> row = FindEmployer(f, rest[0], rest[1]);
        if (!row) throw Error("no such employer");
        SaveParameters(f, ParameterMode::Switch, ParametersFromRow(*row), false, true, nullptr);
    } else if (op == "new") {
        SaveParameters(f, ParameterMode::New, Employer("Фирма В", "1234567890", 2), true, true,
                       nullptr);
    } else if (op == "edit") {
        EmployerParameters v = ParametersFromSettings(f);
        v.phone = "02 123 456";
        SaveParameters(f, ParameterMode::EditActive, v, false, true, nullptr);
    } else if (op == "append") {
        test::AddRow(f.DataDir() + Art62TableName, {{"F5", "B62-4"}, {"F7", "Нов ред"}});
    } else if (op == "change-row") {
        dbf::DbfTable t(f.DataDir() + Art62TableName, dbf::TableAccess::ReadWrite);
        t.GotoTop();
        t.Edit();
        t.PutFieldString("F7", Utf8ToCp1251("Променено име"));
        t.Post();
    } else if (op == "pack") {
        dbf::DbfTable t(f.DataDir() + Art62TableName, dbf::TableAccess::Exclusive);
        t.PackTable();
    } else {
        std::fprintf(stderr, "unknown operation %s\n", op.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 arguments, and output as bytes (no CR before a line feed on
    // Windows), so that what the tests compare is the same on both systems.
    const std::vector<std::string> args = rvm::dbf::ProgramArguments(argc, argv);
    std::string countsFile;
    std::size_t first = 1;
    for (; first + 1 < args.size() && args[first][0] == '-'; first += 2) {
        if (args[first] == "--kill-at" && SetKillPoint(args[first + 1])) continue;
        if (args[first] == "--count-calls") {
            countsFile = args[first + 1];
            continue;
        }
        first = args.size();
    }
    if (first + 2 > args.size()) {
        std::fprintf(stderr, "usage: folderpeer [--kill-at KIND:N] [--count-calls FILE] "
                             "OPERATION APPDIR [ARGS]\n");
        return 2;
    }
    if (killKind >= 0 || !countsFile.empty()) dbf::SetFileChangeHook(CountChange);
    int rc = 1;
    try {
        rc = Run(args[first], rvm::AppFolders(rvm::PathOf(args[first + 1])),
                 std::vector<std::string>(args.begin() + std::ptrdiff_t(first) + 2, args.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    if (!countsFile.empty()) WriteCounts(countsFile);
    return rc;
}
