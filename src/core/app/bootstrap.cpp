#include "core/app/bootstrap.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>

#include "core/art123/export.h"
#include "core/art62/export.h"
#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/dbf/temp_file.h"
#include "core/employers/employer_parameters.h"
#include "core/file_path.h"
#include "core/notifications/notification_tables.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/errors.h"
#include "core/dbf/os_file.h"
#include "core/employers/settings_file.h"
#include "core/error.h"
#include "core/base/data_files.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"

namespace rvm {
namespace {

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Lines as a Pascal text file reads them: ended by CR LF, LF or CR.
std::vector<std::string> ReadLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t j = bytes.find_first_of("\r\n", i);
        if (j == std::string::npos) {
            lines.push_back(bytes.substr(i));
            break;
        }
        lines.push_back(bytes.substr(i, j - i));
        i = j + ((bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Characters `first` (1-based) to first + count - 1 of the line, as far as it
// reaches.
std::string Chars(const std::string& line, std::size_t first, std::size_t count) {
    return first - 1 < line.size() ? line.substr(first - 1, count) : std::string();
}

void UpgradeRegister(const AppFolders& folders, const std::string& registerPath) {
    const std::string testName = UpgradedEmployerTableName;
    const std::string testPath = folders.DataDir() + testName;
    if (FileExists(testPath)) DeleteFile(testPath);
    CreateEmployerTable(folders, testName);
    try {
        dbf::DbfTable old(registerPath, dbf::TableAccess::Read);
        dbf::DbfTable fresh(testPath, dbf::TableAccess::ReadWrite);
        for (old.GotoTop(); !old.Eof(); old.Next()) {
            fresh.Append();
            for (const auto& field : old.Fields())
                fresh.PutFieldString(field.name, old.GetFieldString(field.name));
            fresh.PutFieldString("ADDRESSK",
                                 fresh.GetFieldString("CITY") + " " + fresh.GetFieldString("ADDRESS"));
            fresh.Post();
        }
    } catch (...) {
        // The register itself is untouched; the half-made copy goes.
        DeleteFile(testPath);
        throw;
    }
    // The new register is whole on disk before one commit puts it in place
    // and keeps the old one as "firms.bak" (see journal.h).
    CommitJournal(folders, {"register", {}, {{registerPath, folders.DataDir() + EmployerBackupName, true},
                                         {testPath, folders.DataDir() + EmployerTableName}}});
}

void RemoveIfEmpty(const std::string& path) {
    std::error_code ec;
    const std::string actual = dbf::ResolveFileName(path);
    if (FileExists(actual) && std::filesystem::file_size(PathOf(actual), ec) == 0 && !ec)
        DeleteFile(actual);
}

// A table file without even its header holds no records: a start killed
// while an older version created it left it so. It is made anew.
void CreateIfMissingOrEmpty(const AppFolders& folders, const char* name,
                            void (*create)(const AppFolders&, const std::string&),
                            const std::function<void(const std::string&)>& note) {
    RemoveIfEmpty(folders.DataDir() + name);
    if (FileExists(folders.DataDir() + name)) return;
    create(folders, name);
    note(std::string("created data/") + name);
}

// Finishes what a killed operation committed to (see journal.h) and removes
// the temporary files of operations killed before they committed.
void FinishInterruptedOperations(const AppFolders& folders,
                                 const std::function<void(const std::string&)>& note) {
    if (std::optional<Journal> journal = ReadJournal(folders)) {
        if (journal->operation == Art62ExportOperation && !FinishArt62Export(folders, *journal)) {
            note("undid an Art. 62 export interrupted before its file was in place");
        } else if (journal->operation == Art123ExportOperation &&
                   !FinishArt123Export(folders, *journal)) {
            note("undid an Art. 123 export interrupted before its file was in place");
        } else {
            if (journal->operation != Art62ExportOperation &&
                journal->operation != Art123ExportOperation)
                FinishJournal(folders, *journal, nullptr);
            note("finished an operation that was interrupted (" + journal->operation + ")");
        }
    }
    dbf::RemoveLeftoverTempFiles(folders.AppDir());
    dbf::RemoveLeftoverTempFiles(folders.DataDir());
}

}  // namespace

bool RepairSettingsFile(const AppFolders& folders) {
    FolderLock lock(folders);
    const std::string path = dbf::ResolveFileName(folders.AppDir() + SettingsFileName);
    // A settings file that cannot be read (a pipe or a folder under its name
    // among them) is not repaired; reading it afterwards says what is wrong.
    std::string bytes;
    if (dbf::ReadRegularFile(path, bytes) != dbf::FileRead::Read) return false;
    SettingsFile::CheckText(path, bytes);

    const std::vector<std::string> lines = ReadLines(bytes);
    std::string city, address;
    for (const auto& line : lines) {
        if (line.find("BossName") != std::string::npos) return false;
        const std::string upper = AsciiUpper(line);
        if (upper.find("CITY=") != std::string::npos) city = Chars(line, 6, 100);
        if (upper.find("ADDRESS=") != std::string::npos) address = Chars(line, 9, 100);
    }

    std::string repaired;
    for (const auto& line : lines) {
        repaired += line + "\r\n";
        if (line.find("[Owner]") != std::string::npos) repaired += "BossName=\r\n";
        if (line.find("[Location]") != std::string::npos)
            repaired += "AddressK=" + city + " " + address + "\r\nAddress8=\r\n";
    }
    // "qm_new.ini" is whole on disk before one commit makes it the settings
    // file and keeps the old one as "qm.bak" (see journal.h).
    const std::string newPath = folders.AppDir() + RepairedSettingsName;
    dbf::WriteFileAtomically(newPath, repaired, true);
    CommitJournal(folders, {"settings", {}, {{path, folders.AppDir() + SettingsBackupName, true},
                                         {newPath, folders.AppDir() + SettingsFileName}}});
    return true;
}

RegisterState PrepareEmployerRegister(const AppFolders& folders) {
    FolderLock lock(folders);
    const std::string path = folders.DataDir() + EmployerTableName;
    // An empty file is a register whose creation was killed: it held no rows.
    RemoveIfEmpty(path);
    if (!FileExists(path)) {
        CreateEmployerTable(folders, EmployerTableName);
        return RegisterState::Created;
    }
    const std::string actual = dbf::ResolveFileName(path);
    {
        dbf::DbfTable table(actual, dbf::TableAccess::Read);
        if (table.FieldNumber("ADDRESS8") != 0) return RegisterState::Current;
    }
    UpgradeRegister(folders, actual);
    return RegisterState::Upgraded;
}

void RunBootstrap(const AppFolders& folders, const MessageSink& userSink,
                  std::vector<std::string>* log) {
    // A folder without its data folder is no program folder (a wrong folder
    // given to the tool, a data folder not copied along): it is refused
    // before anything is made in it, the lock file included, with the error
    // creating the register would give.
    std::error_code ec;
    if (!std::filesystem::is_directory(PathOf(folders.DataDir()), ec))
        throw dbf::CouldNotCreate(folders.DataDir() + EmployerTableName);
    FolderLock lock(folders);
    const MessageSink sink = lock.Later(userSink);
    auto note = [log](const std::string& line) {
        if (log) log->push_back(line);
    };

    FinishInterruptedOperations(folders, note);

    if (RepairSettingsFile(folders))
        note("repaired qm.ini: added BossName, AddressK and Address8 (former file kept as qm.bak)");

    switch (PrepareEmployerRegister(folders)) {
        case RegisterState::Created:
            note(std::string("created data/") + EmployerTableName);
            break;
        case RegisterState::Upgraded:
            note(std::string("upgraded data/") + EmployerTableName +
                 " to 20 columns (former file kept as data/firms.bak)");
            break;
        case RegisterState::Current:
            break;
    }

    Cp1251 ownerNo, ownerNoFlag;
    {
        SettingsFile ini(folders.AppDir() + SettingsFileName);
        ownerNo = ini.Get(settings::OwnerNo);
        ownerNoFlag = ini.Get(settings::OwnerNoFlag);
    }
    auto migrated = [&](const char* oldName, const char* newName, const MigrationResult& r) {
        note(std::string("migrated data/") + oldName + " into data/" + newName + ": " +
             std::to_string(r.rows) + " rows (former file kept as data/" +
             Cp1251ToUtf8(r.backupName) + ")");
    };

    const std::string& dataDir = folders.DataDir();
    CreateIfMissingOrEmpty(folders, Art62TableName, CreateArt62Table, note);
    if (FileExists(dataDir + Art62OldTableName))
        migrated(Art62OldTableName, Art62TableName,
                 MigrateArt62Table(folders, Art62OldTableName, Art62TableName, ownerNo,
                                   ownerNoFlag, sink));
    CreateIfMissingOrEmpty(folders, Art123TableName, CreateArt123Table, note);
    if (FileExists(dataDir + Art123OldTableName))
        migrated(Art123OldTableName, Art123TableName,
                 MigrateArt123Table(folders, Art123OldTableName, Art123TableName, ownerNo,
                                    ownerNoFlag, sink));
}

}  // namespace rvm
