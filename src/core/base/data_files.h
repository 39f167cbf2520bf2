#pragma once

#include <string>

#include "core/records/layouts.h"

namespace rvm {

// The name of every file the program keeps in its program folder and data
// folder, in one place. Names are matched without regard to letter case
// when files are looked up, as on the system the folders come from.

// ---- the program folder
inline constexpr const char* SettingsFileName = "qm.ini";
inline constexpr const char* SettingsBackupName = "qm.bak";      // before a repair
inline constexpr const char* RepairedSettingsName = "qm_new.ini";  // while repairing
inline constexpr const char* JournalFileName = "rvm.journal";
// Carries the lock of the program working on the folder (folder_lock.h);
// always empty.
inline constexpr const char* LockFileName = "rvm.lock";

// ---- the data folder
inline constexpr const char* EmployerTableName = "firms.dbf";
inline constexpr const char* EmployerBackupName = "firms.bak";          // before an upgrade
inline constexpr const char* UpgradedEmployerTableName = "firms_test.DBF";  // while upgrading

// The active employer's tables, and those of the 2017 layout that are
// carried over once.
inline constexpr const char* Art62TableName = "UTD62_2025.DBF";
inline constexpr const char* Art123TableName = "UTD123_2025.DBF";
inline constexpr const char* Art62OldTableName = "UTD62_2017.DBF";
inline constexpr const char* Art123OldTableName = "UTD123_2017.DBF";
std::string ActiveTableName(NotificationKind kind);
std::string ActiveTableStem(NotificationKind kind);  // "UTD62_2025"
// The duplicate-check index beside the active table ("UTD62_2025.ntx").
std::string IndexFileName(NotificationKind kind);

// The tables of an employer (identifier `ono` of kind `onoFlag`) that is not
// the active one. The names are made of the identifier and the kind, so both
// must be digits (or empty): anything else, a "/" or ".." above all, could
// name a file outside the data folder. Such a name is refused with an error
// (the same for the 2017 names and MigrationBackupStem).
std::string ParkedArt62TableName(const std::string& ono, const std::string& onoFlag);
std::string ParkedArt123TableName(const std::string& ono, const std::string& onoFlag);
std::string ParkedArt62OldTableName(const std::string& ono, const std::string& onoFlag);
std::string ParkedArt123OldTableName(const std::string& ono, const std::string& onoFlag);
// ono_k_62_2025, ono_k_123_2025
std::string ParkedTableStem(NotificationKind kind, const std::string& ono,
                            const std::string& onoFlag);

// The stem of the backup name a carried-over 2017 table keeps
// (A_B_62_2017), to which ".bak", or "_2.bak", "_3.bak", ... is added.
std::string MigrationBackupStem(NotificationKind kind, const std::string& partA,
                                const std::string& partB);

// Throws the error the names above raise when `ono` or `onoFlag` holds
// anything but digits.
void RequireDigitsForFileName(const std::string& ono, const std::string& onoFlag = "");

// The extension of backups: a parked table moved aside keeps its stem.
inline constexpr const char* BackupExtension = ".bak";

}  // namespace rvm
