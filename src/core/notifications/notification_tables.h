#pragma once

#include <cstddef>
#include <string>

#include "core/base/globals.h"
#include "core/base/user_message.h"
#include "core/records/layouts.h"

namespace rvm {

// Creates an empty Art. 62 (Art. 123) notification table `DataDir` + name.
// A name given without extension gets ".DBF". A table that cannot be created,
// also because the data folder is missing, is "Could not create file %s".
void CreateArt62Table(const AppFolders& folders, const std::string& tableName);
void CreateArt123Table(const AppFolders& folders, const std::string& tableName);
// The employer register "firms.dbf" (or another name) with its 20 columns.
void CreateEmployerTable(const AppFolders& folders, const std::string& tableName);

// Carries the rows of a 2017-layout table over into a 2025-layout table
// (appended after the rows it already has, with Filename "мигрирани данни")
// and keeps the old file under the backup name A + "_" + B + "_62_2017.bak"
// ("_123_2017.bak"), so that it is carried over only once. When that name is
// taken already, "_2", "_3", ... is added before ".bak".
//
// The rows are carried over exactly once, also when the program is killed
// half-way: the new table and the backup name change in one commit.
//
// Afterwards `sink` is told, caption "Мигриранин данни".
struct MigrationResult {
    std::string backupName;  // without folder
    std::size_t rows = 0;
};
MigrationResult MigrateArt62Table(const AppFolders& folders, const std::string& oldName,
                              const std::string& newName, const std::string& partA,
                              const std::string& partB, const MessageSink& sink);
MigrationResult MigrateArt123Table(const AppFolders& folders, const std::string& oldName,
                               const std::string& newName, const std::string& partA,
                               const std::string& partB, const MessageSink& sink);

// Packs the active table of `kind` (removes its deleted rows), as after every
// session of an entry window. The table must not be open elsewhere.
void PackActiveTable(const AppFolders& folders, NotificationKind kind);

// The Filename value of rows brought over by migration, in Windows-1251.
const std::string& MigratedRowsFileName();

}  // namespace rvm
