/*
 * Reads the active employer's details and the authorised person's name and identity from the
 * settings file in the application folder, and keeps a file counter there. Each getter opens the
 * settings file afresh, so it sees the latest saved values. The counter writers take the folder
 * lock and read, change and save under it. ExportNumberingOf bundles the settings path, the
 * counter step, its text form and a time stamp for the export code.
 */
#include "core/employers/active_employer.h"

#include "core/base/folder_lock.h"
#include "core/employers/settings_file.h"
#include "core/notifications/export_run.h"
#include "core/text/trim.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

Cp1251 Read(const AppFolders& folders, SettingsKey key) {
    return SettingsFile(SettingsPath(folders)).Get(key);
}


}  // namespace

std::string SettingsPath(const AppFolders& folders) { return folders.AppDir() + SettingsFileName; }

Cp1251 ActiveEmployerId(const AppFolders& folders) { return Read(folders, settings::OwnerNo); }
Cp1251 ActiveEmployerKind(const AppFolders& folders) {
    return Read(folders, settings::OwnerNoFlag);
}
Cp1251 ActiveEmployerName(const AppFolders& folders) {
    return Read(folders, settings::OwnerName);
}
Cp1251 Representative(const AppFolders& folders) { return Read(folders, settings::BossName); }
Cp1251 CorrespondenceAddress(const AppFolders& folders) {
    return Read(folders, settings::AddressK);
}
Cp1251 Art8Address(const AppFolders& folders) { return Read(folders, settings::Address8); }

AuthorisedPerson AuthorisedPersonForReports(const AppFolders& folders) {
    SettingsFile ini(SettingsPath(folders));
    AuthorisedPerson p;
    // The three name parts are joined with single spaces even when some are empty, unlike
    // SubmitterName.
    p.fullName = ini.Get(settings::Name1) + " " + ini.Get(settings::Name2) + " " +
                 ini.Get(settings::Name3);
    p.egn = ini.Get(settings::Egn);
    p.identityCardNo = ini.Get(settings::IdentityCardNo);
    p.identityCardDate = ini.Get(settings::IdentityCardDate);
    return p;
}

Cp1251 SubmitterName(const AppFolders& folders) {
    SettingsFile ini(SettingsPath(folders));
    const Cp1251 name2 = ini.Get(settings::Name2);
    // Without a middle name the extra space is left out, and Trim removes spaces left at the edges
    // by an empty first or last name. Example: "A", "", "C" gives "A C".
    Cp1251 name = name2.empty()
                      ? ini.Get(settings::Name1) + " " + ini.Get(settings::Name3)
                      : ini.Get(settings::Name1) + " " + name2 + " " + ini.Get(settings::Name3);
    return Cp1251(Trim(name));
}

int FileCounter(const AppFolders& folders) {
    return SettingsFile(SettingsPath(folders)).GetInt(settings::InternalRefCount);
}

void SetFileCounter(const AppFolders& folders, int value) {
    FolderLock lock(folders);
    SettingsFile ini(SettingsPath(folders));
    ini.Set(settings::InternalRefCount, std::to_string(value));
    ini.Save();
}

// The counter is saved by replacing the whole settings file (see
// SettingsFile::Save): a kill leaves the counter before or after.
int NextFileCounter(const AppFolders& folders) {
    // Holding the lock from the read through the save keeps another lock holder from reading the
    // same old value in between.
    FolderLock lock(folders);
    SettingsFile ini(SettingsPath(folders));
    const int next = ini.GetInt(settings::InternalRefCount) + 1;
    ini.Set(settings::InternalRefCount, std::to_string(next));
    ini.Save();
    return next;
}

std::string FileCounterText(int counter) {
    std::string digits = std::to_string(counter);
    // Pads to at least five digits with leading zeros: 42 gives "00042", and 123456 stays as it
    // is.
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return digits;
}

std::string FileCounterText(const AppFolders& folders) {
    return FileCounterText(FileCounter(folders));
}

ExportNumbering ExportNumberingOf(const AppFolders& folders) {
    // The first lambda holds its own copy of folders, so the returned numbering does not depend on
    // the caller's object staying alive.
    return {SettingsPath(folders), [folders] { return NextFileCounter(folders); },
            [](int counter) { return FileCounterText(counter); }, [] { return ExportTimeStamp(); }};
}

}  // namespace rvm
