#pragma once

#include <string>

#include "core/base/globals.h"
#include "core/text/cp1251.h"

namespace rvm {

struct ExportNumbering;

// What the other windows and the exports need to know about the active
// employer. Every call reads the settings file afresh, so a change saved by the
// parameters dialog is seen at once.

std::string SettingsPath(const AppFolders& folders);

Cp1251 ActiveEmployerId(const AppFolders& folders);    // [Owner] OwnerNo
Cp1251 ActiveEmployerKind(const AppFolders& folders);  // [Owner] OwnerNoFlag
Cp1251 ActiveEmployerName(const AppFolders& folders);  // [Owner] OwnerName
Cp1251 Representative(const AppFolders& folders);      // [Owner] BossName
Cp1251 CorrespondenceAddress(const AppFolders& folders);  // [Location] AddressK
Cp1251 Art8Address(const AppFolders& folders);            // [Location] Address8

// The authorised person as the reports print it.
struct AuthorisedPerson {
    Cp1251 fullName;  // Name1 + " " + Name2 + " " + Name3, always two blanks
    Cp1251 egn;
    Cp1251 identityCardNo;
    Cp1251 identityCardDate;
};
AuthorisedPerson AuthorisedPersonForReports(const AppFolders& folders);

// The authorised person as the export files name the submitter: the middle
// name only when there is one, blanks trimmed at both ends.
Cp1251 SubmitterName(const AppFolders& folders);

// The running number of the active employer's export files ([Counter]
// InternalRefCount; 0 when missing).
int FileCounter(const AppFolders& folders);
void SetFileCounter(const AppFolders& folders, int value);
// Adds one to the counter, stores it and returns the new value: the number of
// the export file about to be written.
int NextFileCounter(const AppFolders& folders);
// The counter as five digits with leading zeros; longer numbers are not cut.
std::string FileCounterText(int counter);
std::string FileCounterText(const AppFolders& folders);
// The counter and the clock as an export takes them
// (core/notifications/export_run.h).
ExportNumbering ExportNumberingOf(const AppFolders& folders);

}  // namespace rvm
