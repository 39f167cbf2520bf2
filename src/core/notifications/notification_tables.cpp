/*
 * Creates the program's dBase IV notification and employer tables from column lists, and carries
 * rows from old-layout Art. 62 and Art. 123 tables into current ones. A migration first reads
 * every mapped column of the old table into memory. It then appends those rows to a copy of the
 * new table and hands the copy, together with the old file's backup name, to one journal commit,
 * so the live files change only there. The public entry points hold the folder lock for the whole
 * call, and the column maps pair each current column with the old column it is filled from.
 */
#include "core/notifications/notification_tables.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/base/data_files.h"
#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/dbf/errors.h"
#include "core/dbf/system.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"

namespace rvm {
namespace {

// New column <- old column; an empty old column leaves the new one blank.
using ColumnMap = std::vector<std::pair<const char*, const char*>>;

// The control columns keep their names across the layouts.
ColumnMap WithControlColumns(ColumnMap map) {
    // The six control columns are appended after the article columns, so they come last in every
    // map; Filename is not among them because Migrate writes its own value there.
    for (const char* column : {control::ErrFlag, control::ErrLine, control::ErrCodes,
                               control::IntId, control::Exported, control::DateTime})
        map.emplace_back(column, column);
    return map;
}

// Current columns with no pair here, such as F1, F13 or F14, are not written by Migrate, and old
// columns such as F12 or F13 are never read.
const ColumnMap& Art62Columns() {
    static const ColumnMap map = WithControlColumns({
        {art62::CorrectionCode, old62::CorrectionCode},
        {art62::DocumentType, old62::DocumentType},
        {art62::EmployerId, old62::EmployerId},
        {art62::EmployerIdKind, old62::EmployerIdKind},
        {art62::EmployeeId, old62::EmployeeId},
        {art62::EmployeeIdKind, old62::EmployeeIdKind},
        {art62::FirstName, old62::FirstName},
        {art62::MiddleName, old62::MiddleName},
        {art62::FamilyName, old62::FamilyName},
        {art62::BasisCode, old62::BasisCode},
        {art62::SettlementCode, old62::SettlementCode},
        {art62::ContractDate, old62::ContractDate},
        {art62::Salary, old62::Salary},
        {art62::Term, old62::Term},
        {art62::OccupationName, old62::OccupationName},
        {art62::OccupationCode, old62::OccupationCode},
        {art62::ActivityName, old62::ActivityName},
        {art62::ActivityCode, old62::ActivityCode},
        {art62::TerminationDate, old62::TerminationDate},
        {art62::SettlementName, old62::SettlementName},
        {art62::AgreementDate, old62::AgreementDate},
        {art62::TerminationBasis, old62::TerminationBasis},
    });
    return map;
}

// For Art. 123 the current F1, F11 and F12 get no old value, and old F6, F7 and F13 are not read.
const ColumnMap& Art123Columns() {
    static const ColumnMap map = WithControlColumns({
        {art123::CorrectionCode, old123::CorrectionCode},
        {art123::ChangeBasis, old123::ChangeBasis},
        {art123::PreviousEmployer, old123::PreviousEmployer},
        {art123::NewEmployer, old123::NewEmployer},
        {art123::ChangeDate, old123::ChangeDate},
        {art123::PersonId, old123::PersonId},
        {art123::PersonIdKind, old123::PersonIdKind},
        {art123::FirstName, old123::FirstName},
        {art123::MiddleName, old123::MiddleName},
        {art123::FamilyName, old123::FamilyName},
        {art123::SettlementCode, old123::SettlementCode},
        {art123::SettlementName, old123::SettlementName},
    });
    return map;
}

// Raises the table store's "There is no field name" error for a column the
// table lacks.
int RequireColumn(const dbf::DbfTable& table, const char* name) {
    // FieldNumber gives 0 for a missing column; the by-name read is made only so that the table
    // store raises its error for that name.
    int n = table.FieldNumber(name);
    if (n == 0) table.GetFieldString(name);
    return n;
}

std::string WithExtension(const std::string& name) {
    // "EMP" becomes "EMP.DBF", while "emp.dbf" or "emp.old" stay as given.
    return PathOf(name).has_extension() ? name : name + ".DBF";
}

void CreateTable(const AppFolders& folders, const std::string& tableName,
                 const std::vector<std::string>& specs) {
    dbf::DbfDataSet dataSet;
    dataSet.SetDatabaseName(folders.DataDirNoSlash());
    dataSet.SetTableName(tableName);
    dataSet.SetTranslateASCII(true);
    const std::string path = dataSet.Path();
    std::error_code ec;
    // The data folder is never made by the program: without it there is
    // nothing to create the table in.
    if (!std::filesystem::is_directory(PathOf(folders.DataDir()), ec))
        throw dbf::CouldNotCreate(path);
    dbf::DbfTableCreator creator;
    creator.TargetDataSet = &dataSet;
    creator.DBFType = dbf::DbfTableType::DBaseIV;
    // With overwriting off, the creator is not asked to replace a file already at the path.
    creator.AutoOverwrite = false;
    creator.CreateFields.clear();
    creator.CreateFields = specs;
    bool created = false;
    try {
        created = creator.CreateTable();
    } catch (const Error&) {
        // A failure that left no file at the path is reported as the creation error for that path;
        // a failure with a file present keeps its own error.
        if (!FileExists(path)) throw dbf::CouldNotCreate(path);
        throw;
    }
    // Only a table this call made is opened and closed once; when nothing was created, the
    // existing file is not opened.
    if (created) {
        dataSet.Open();
        dataSet.Close();
    }
}

MigrationResult Migrate(const AppFolders& folders, const std::string& oldName,
                    const std::string& newName, const std::string& partA,
                    const std::string& partB, NotificationKind kind, const ColumnMap& map,
                    const MessageSink& sink) {
    // The old path goes through ResolveFileName here, the new one only when it is copied below;
    // the backup path is the first free name FreeFileName gives for the stem, so a backup from an
    // earlier migration keeps its name.
    const std::string oldPath = dbf::ResolveFileName(folders.DataDir() + WithExtension(oldName));
    const std::string newPath = folders.DataDir() + WithExtension(newName);
    const std::string backupPath =
        FreeFileName(folders.DataDir() + MigrationBackupStem(kind, partA, partB), BackupExtension);
    const std::string backupName = TextOf(PathOf(backupPath).filename());

    // Read everything first: a damaged or incomplete old table stops here,
    // before the new table is touched.
    std::vector<std::vector<std::string>> rows;
    {
        // The old table is opened read-only in its own scope, so it is closed again before the
        // commit moves its file.
        dbf::DbfTable old(oldPath, dbf::TableAccess::Read);
        std::vector<int> columns;
        // Column numbers are looked up once, in map order, so values[i] below belongs to map[i]; a
        // missing mapped old column throws here, before any row is read.
        for (const auto& column : map) columns.push_back(RequireColumn(old, column.second));
        for (old.GotoTop(); !old.Eof(); old.Next()) {
            std::vector<std::string> values;
            for (int n : columns) values.push_back(old.GetFieldString(n));
            rows.push_back(std::move(values));
        }
    }

    // The table with the rows carried over is made as a copy under a
    // temporary name; one commit then puts it in place and gives the old file
    // its backup name (see journal.h). A kill before the commit leaves both
    // tables as they were, a kill after it is finished by the next start, so
    // the rows are carried over exactly once.
    const std::string temp = dbf::NewTempPathBeside(newPath);
    try {
        dbf::BeforeFileChange(dbf::FileChange::Write);
        // The new table is copied whole, so its existing rows stay and the migrated rows are
        // appended after them; copy_file throws when the new table does not exist.
        std::filesystem::copy_file(PathOf(dbf::ResolveFileName(newPath)), PathOf(temp));
        // The DbfTable ends with this try block, so the temporary file is closed before the
        // journal moves it.
        dbf::DbfTable table(temp, dbf::TableAccess::Exclusive);
        // Every target column, and Filename, is checked before the first Append, so a layout
        // mismatch throws before any row is added.
        for (const auto& column : map) RequireColumn(table, column.first);
        RequireColumn(table, control::FileName);
        for (const auto& values : rows) {
            table.Append();
            for (std::size_t i = 0; i < map.size(); ++i)
                table.PutFieldString(map[i].first, values[i]);
            table.PutFieldString(control::FileName, MigratedRowsFileName());
            table.Post();
        }
        table.File().Flush();
    } catch (const std::filesystem::filesystem_error&) {
        DeleteFile(temp);
        throw dbf::CouldNotCreate(temp);
    } catch (...) {
        DeleteFile(temp);
        throw;
    }
    // The one commit makes two moves: the filled copy onto the new table's path and the old table
    // onto its backup path.
    CommitJournal(folders, {"migration", {}, {{temp, newPath, true}, {oldPath, backupPath}}});

    // The user is told only after the commit has gone through; the table names are converted from
    // Windows-1251 to UTF-8 for the message.
    Tell(sink, {"Мигриранин данни",
                Cp1251ToUtf8(oldName) + " е мигриран към " + Cp1251ToUtf8(newName) + ". " + " Старият файл се намира в " +
                    folders.DataDir() + " с име " + Cp1251ToUtf8(backupName),
                UserMessage::Icon::None});
    // An old table with 40 rows gives rows 40, whatever the new table already held.
    return {backupName, rows.size()};
}

}  // namespace

void PackActiveTable(const AppFolders& folders, NotificationKind kind) {
    // The lock is declared first, so the table is closed before the lock is released.
    FolderLock lock(folders);
    dbf::DbfTable table(folders.DataDir() + ActiveTableName(kind), dbf::TableAccess::Exclusive);
    table.PackTable();
}

const std::string& MigratedRowsFileName() {
    static const std::string name = Utf8ToCp1251("мигрирани данни");
    return name;
}

void CreateArt62Table(const AppFolders& folders, const std::string& tableName) {
    CreateTable(folders, tableName, Art62FieldSpecs());
}

void CreateArt123Table(const AppFolders& folders, const std::string& tableName) {
    CreateTable(folders, tableName, Art123FieldSpecs());
}

void CreateEmployerTable(const AppFolders& folders, const std::string& tableName) {
    CreateTable(folders, tableName, EmployerFieldSpecs());
}

MigrationResult MigrateArt62Table(const AppFolders& folders, const std::string& oldName,
                              const std::string& newName, const std::string& partA,
                              const std::string& partB, const MessageSink& userSink) {
    // The lock is held for the whole migration, from the first read to the message, and the
    // caller's sink is passed through it.
    FolderLock lock(folders);
    const MessageSink sink = lock.Later(userSink);
    return Migrate(folders, oldName, newName, partA, partB, NotificationKind::Art62, Art62Columns(), sink);
}

MigrationResult MigrateArt123Table(const AppFolders& folders, const std::string& oldName,
                               const std::string& newName, const std::string& partA,
                               const std::string& partB, const MessageSink& userSink) {
    FolderLock lock(folders);
    const MessageSink sink = lock.Later(userSink);
    return Migrate(folders, oldName, newName, partA, partB, NotificationKind::Art123, Art123Columns(), sink);
}

}  // namespace rvm
