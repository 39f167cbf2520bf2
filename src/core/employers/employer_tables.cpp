#include "core/employers/employer_tables.h"

#include <filesystem>
#include <string>

#include "core/app/file_ops.h"
#include "core/app/notification_tables.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/records/layouts.h"

namespace rvm {
namespace {

// What one park did, so that it can be undone.
struct ParkStep {
    std::string movedAsideFrom;  // the earlier parked table ...
    std::string movedAsideTo;    // ... kept under this name
    std::string activeFrom;      // the active table ...
    std::string parkedTo;        // ... now under this name
};

ParkStep ParkOne(const AppFolders& folders, const std::string& activeName,
                 const std::string& parkedName) {
    ParkStep step;
    const std::string parked = folders.DataDir() + parkedName;
    const std::string active = dbf::ResolveFileName(folders.DataDir() + activeName);
    // Checked first, so that a missing active table leaves the parked one alone.
    if (!FileExists(active))
        throw Error(Format("Не мога да преименувам файла %s на %s", active, parked));
    if (FileExists(parked)) {
        const std::string stem = std::filesystem::path(parked).replace_extension().string();
        step.movedAsideFrom = dbf::ResolveFileName(parked);
        step.movedAsideTo = FreeFileName(stem, ".bak");
        RenameFileOrThrow(step.movedAsideFrom, step.movedAsideTo);
    }
    try {
        RenameFileOrThrow(active, parked);
    } catch (...) {
        if (!step.movedAsideTo.empty()) RenameFile(step.movedAsideTo, step.movedAsideFrom);
        throw;
    }
    step.activeFrom = active;
    step.parkedTo = parked;
    return step;
}

void UndoPark(const ParkStep& step) {
    RenameFile(step.parkedTo, step.activeFrom);
    if (!step.movedAsideTo.empty()) RenameFile(step.movedAsideTo, step.movedAsideFrom);
}

}  // namespace

void ParkActiveTables(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag) {
    ParkStep first = ParkOne(folders, Art62TableName, ParkedArt62TableName(ono, onoFlag));
    try {
        ParkOne(folders, Art123TableName, ParkedArt123TableName(ono, onoFlag));
    } catch (...) {
        UndoPark(first);
        throw;
    }
}

void ActivateTables(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag,
                    const MessageSink& sink) {
    const std::string& dataDir = folders.DataDir();
    RenameFileOrThrow(dataDir + ParkedArt62TableName(ono, onoFlag), dataDir + Art62TableName);
    if (FileExists(dataDir + ParkedArt62OldTableName(ono, onoFlag))) {
        if (!FileExists(dataDir + Art62TableName)) CreateArt62Table(folders, Art62TableName);
        MigrateArt62Table(folders, ParkedArt62OldTableName(ono, onoFlag), Art62TableName, ono,
                          onoFlag, sink);
    }
    RenameFileOrThrow(dataDir + ParkedArt123TableName(ono, onoFlag), dataDir + Art123TableName);
    if (FileExists(dataDir + ParkedArt123OldTableName(ono, onoFlag))) {
        if (!FileExists(dataDir + Art123TableName)) CreateArt123Table(folders, Art123TableName);
        MigrateArt123Table(folders, ParkedArt123OldTableName(ono, onoFlag), Art123TableName, ono,
                           onoFlag, sink);
    }
}

void EnsureActiveTables(const AppFolders& folders) {
    if (!FileExists(folders.DataDir() + Art62TableName)) CreateArt62Table(folders, Art62TableName);
    if (!FileExists(folders.DataDir() + Art123TableName))
        CreateArt123Table(folders, Art123TableName);
}

}  // namespace rvm
