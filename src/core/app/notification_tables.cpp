/*
 * Creates dBase IV notification and employer tables from field specs, and carries the rows of an
 * older Art. 62 or Art. 123 table into the current one. A migration reads every mapped column of
 * the old table into memory first. It then fills a copy of the new table under a temporary name,
 * and only after that commits a journal that moves the copy over the new table and gives the old
 * file its backup name. Every migrated row gets the fixed Filename text from MigratedRowsFileName,
 * and the user is told once per table. The column pairs come from two static maps, new column
 * first and old column second.
 */
#include "core/app/notification_tables.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "core/app/file_ops.h"
#include "core/app/journal.h"
#include "core/base/data_files.h"
#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"

namespace rvm {
namespace {

// New column <- old column; an empty old column leaves the new one blank.
using ColumnMap = std::vector<std::pair<const char*, const char*>>;

// Migrate uses the position in this list on both sides: the old table's values are read in this
// order and written back by the same index, so a pair must never be split. Names do not follow the
// numbers: for example new F22 takes old F10 while new F22A takes old F26.
const ColumnMap& Art62Columns() {
    static const ColumnMap map = {
        {"F2", "F1"},     {"F3", "F2"},     {"F4", "F3"},     {"F4A", "F3FLAG"},
        {"F5", "F4"},     {"F6", "F5"},     {"F7", "F6"},     {"F8", "F7"},
        {"F9", "F8"},     {"F12", "F9"},    {"F22", "F10"},   {"F10", "F11"},
        {"F18", "F14"},   {"F15", "F15"},   {"F19A", "F18"},  {"F19", "F19"},
        {"F21A", "F20"},  {"F21", "F21"},   {"F26", "F22"},   {"F22A", "F26"},
        {"F16", "F27"},   {"F27", "F28"},   {"ErrFlag", "ErrFlag"},
        {"ErrLine", "ErrLine"}, {"ErrCodes", "ErrCodes"}, {"IntID", "IntID"},
        {"Exported", "Exported"}, {"DateTime", "DateTime"},
    };
    return map;
}

// In the Art. 123 map, old F6 and F7 are never read, and new F13 takes old F5 while new F6 takes
// old F8.
const ColumnMap& Art123Columns() {
    static const ColumnMap map = {
        {"F2", "F1"},   {"F3", "F2"},   {"F4", "F3"},    {"F5", "F4"},
        {"F13", "F5"},  {"F6", "F8"},   {"F7", "F9"},    {"F8", "F10"},
        {"F9", "F11"},  {"F10", "F12"}, {"F14", "F14"},  {"F14A", "F15"},
        {"ErrFlag", "ErrFlag"}, {"ErrLine", "ErrLine"}, {"ErrCodes", "ErrCodes"},
        {"IntID", "IntID"}, {"Exported", "Exported"}, {"DateTime", "DateTime"},
    };
    return map;
}

// Raises the table store's "There is no field name" error for a column the
// table lacks.
int RequireColumn(const dbf::DbfTable& table, const char* name) {
    // When the column exists, its number is returned and used later to read by number; for the new
    // table the number is discarded and only the check matters.
    int n = table.FieldNumber(name);
    if (n == 0) table.GetFieldString(name);
    return n;
}

std::string WithExtension(const std::string& name) {
    // "F62" becomes "F62.DBF", while "F62.dbf" or any other name with an extension stays as given.
    return std::filesystem::path(name).has_extension() ? name : name + ".DBF";
}

void CreateTable(const AppFolders& folders, const std::string& tableName,
                 const std::vector<std::string>& specs) {
    dbf::DbfDataSet dataSet;
    dataSet.SetDatabaseName(folders.DataDirNoSlash());
    dataSet.SetTableName(tableName);
    dataSet.SetTranslateASCII(true);
    // The path built from folder and table name is the one named in every error this function
    // raises.
    const std::string path = dataSet.Path();
    std::error_code ec;
    // The data folder is never made by the program: without it there is
    // nothing to create the table in.
    if (!std::filesystem::is_directory(folders.DataDir(), ec))
        throw Error(Format("Could not create file %s", path));
    dbf::DbfTableCreator creator;
    creator.TargetDataSet = &dataSet;
    creator.DBFType = dbf::DbfTableType::DBaseIV;
    // With overwriting off, the creator is not asked to replace a table that is already there.
    creator.AutoOverwrite = false;
    creator.CreateFields.clear();
    creator.CreateFields = specs;
    bool created = false;
    try {
        created = creator.CreateTable();
    } catch (const Error&) {
        // A store error with no file left on disk is reported as a failure to create the path;
        // when the file does exist, the original error is rethrown unchanged.
        if (!FileExists(path)) throw Error(Format("Could not create file %s", path));
        throw;
    }
    // Only a table made by this call is opened and closed once; an existing table is not opened
    // here.
    if (created) {
        dataSet.Open();
        dataSet.Close();
    }
}

MigrationResult Migrate(const AppFolders& folders, const std::string& oldName,
                    const std::string& newName, const std::string& partA,
                    const std::string& partB, NotificationKind kind, const ColumnMap& map,
                    const MessageSink& sink) {
    const std::string oldPath = dbf::ResolveFileName(folders.DataDir() + WithExtension(oldName));
    const std::string newPath = folders.DataDir() + WithExtension(newName);
    const std::string backupPath =
        FreeFileName(folders.DataDir() + MigrationBackupStem(kind, partA, partB), BackupExtension);
    // Only the file name part of the backup path is kept, for the message and the result.
    const std::string backupName = std::filesystem::path(backupPath).filename().string();

    // Read everything first: a damaged or incomplete old table stops here,
    // before the new table is touched.
    std::vector<std::vector<std::string>> rows;
    {
        // The inner block ends the old table's lifetime before the journal commit renames its
        // file.
        dbf::DbfTable old(oldPath, true, false);
        std::vector<int> columns;
        // Every column number is looked up before any row is read, so a missing old column throws
        // with no rows collected.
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
        // copy_file with default options throws when the destination already exists; that and any
        // other filesystem_error are reported as a failure to create the temporary file.
        std::filesystem::copy_file(dbf::ResolveFileName(newPath), temp);
        dbf::DbfTable table(temp, false, true);
        // Both the mapped columns and Filename are checked on the copy, so a new table lacking one
        // of them throws while only the temporary file has been touched.
        for (const auto& column : map) RequireColumn(table, column.first);
        RequireColumn(table, "Filename");
        for (const auto& values : rows) {
            table.Append();
            for (std::size_t i = 0; i < map.size(); ++i)
                table.PutFieldString(map[i].first, values[i]);
            table.PutFieldString("Filename", MigratedRowsFileName());
            table.Post();
        }
        // The copy is flushed before the commit moves it into place.
        table.File().Flush();
    } catch (const std::filesystem::filesystem_error&) {
        // Every failure deletes the temporary copy, leaving the new and old tables as they were;
        // only filesystem errors are reworded.
        DeleteFile(temp);
        throw Error(Format("Could not create file %s", temp));
    } catch (...) {
        DeleteFile(temp);
        throw;
    }
    // The first move puts the filled copy in place of the new table, and the second gives the old
    // table its backup path.
    CommitJournal(folders, {"migration", {}, {{temp, newPath, true}, {oldPath, backupPath}}});

    Tell(sink, {"Мигриранин данни",
                Cp1251ToUtf8(oldName) + " е мигриран към " + Cp1251ToUtf8(newName) + ". " + " Старият файл се намира в " +
                    folders.DataDir() + " с име " + Cp1251ToUtf8(backupName),
                UserMessage::Icon::None});
    // The count is the number of rows read from the old table, for example 3 when it had three
    // rows.
    return {backupName, rows.size()};
}

}  // namespace

const std::string& MigratedRowsFileName() {
    // Converted once on first use; the same Windows-1251 text goes into the Filename column of
    // every migrated row.
    static const std::string name = Utf8ToCp1251("мигрирани данни");
    return name;
}

// Each creator only picks its field specs from the layouts; handling of an existing table and of a
// missing folder is that of CreateTable.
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
                              const std::string& partB, const MessageSink& sink) {
    // Each migrator only fixes the notification kind, which chooses the backup stem, and the
    // column map.
    return Migrate(folders, oldName, newName, partA, partB, NotificationKind::Art62, Art62Columns(), sink);
}

MigrationResult MigrateArt123Table(const AppFolders& folders, const std::string& oldName,
                               const std::string& newName, const std::string& partA,
                               const std::string& partB, const MessageSink& sink) {
    return Migrate(folders, oldName, newName, partA, partB, NotificationKind::Art123, Art123Columns(), sink);
}

}  // namespace rvm
