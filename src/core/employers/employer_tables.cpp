/*
 * Builds the rename lists that swap an employer's notification tables between the active names and
 * its parked names, and checks that each source file exists while building. Nothing is renamed
 * here: the caller runs the returned steps, so a throw leaves every file as it was. Parking puts
 * an existing parked table aside to a free backup name before the active table takes its place.
 */
#include "core/employers/employer_tables.h"

#include <filesystem>
#include <string>

#include "core/base/file_ops.h"
#include "core/file_path.h"
#include "core/notifications/notification_tables.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/base/data_files.h"
#include "core/records/layouts.h"

namespace rvm {
namespace {

void ParkOne(const AppFolders& folders, const std::string& activeName,
             const std::string& parkedName, std::vector<RenameStep>& steps) {
    const std::string parked = folders.DataDir() + parkedName;
    const std::string active = dbf::ResolveFileName(folders.DataDir() + activeName);
    if (!FileExists(active))
        throw CannotRename(active, parked);
    if (FileExists(parked)) {
        const std::string stem = TextOf(PathOf(parked).replace_extension());
        // The backup move is listed before the active table's rename, so the parked name is
        // already free when that step runs. The extension is dropped from the stem before
        // FreeFileName picks a backup name.
        steps.push_back({dbf::ResolveFileName(parked), FreeFileName(stem, BackupExtension)});
    }
    steps.push_back({active, parked});
}

void ActivateOne(const AppFolders& folders, const std::string& parkedName,
                 const std::string& activeName, std::vector<RenameStep>& steps) {
    const std::string parked = dbf::ResolveFileName(folders.DataDir() + parkedName);
    const std::string active = folders.DataDir() + activeName;
    if (!FileExists(parked))
        throw CannotRename(parked, active);
    steps.push_back({parked, active});
}

}  // namespace

std::vector<RenameStep> ParkSteps(const AppFolders& folders, const Cp1251& ono,
                                  const Cp1251& onoFlag) {
    std::vector<RenameStep> steps;
    // The UTD62 table is handled first; if it is missing, the throw comes before the UTD123 table
    // is checked.
    ParkOne(folders, Art62TableName, ParkedArt62TableName(ono, onoFlag), steps);
    ParkOne(folders, Art123TableName, ParkedArt123TableName(ono, onoFlag), steps);
    return steps;
}

std::vector<RenameStep> ActivateSteps(const AppFolders& folders, const Cp1251& ono,
                                      const Cp1251& onoFlag) {
    std::vector<RenameStep> steps;
    // Both parked tables must exist; one missing throws, and no partial list is returned.
    ActivateOne(folders, ParkedArt62TableName(ono, onoFlag), Art62TableName, steps);
    ActivateOne(folders, ParkedArt123TableName(ono, onoFlag), Art123TableName, steps);
    return steps;
}

void EnsureActiveTables(const AppFolders& folders) {
    // Each table is created under its active name only when absent; an existing one is left as it
    // is.
    if (!FileExists(folders.DataDir() + Art62TableName)) CreateArt62Table(folders, Art62TableName);
    if (!FileExists(folders.DataDir() + Art123TableName))
        CreateArt123Table(folders, Art123TableName);
}

}  // namespace rvm
