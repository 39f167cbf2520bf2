#pragma once

#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/user_message.h"

namespace rvm {

// Brings the data of a program folder up to the current layout before any
// window uses it: repairs an old settings file, creates or upgrades the
// employer register, creates missing notification tables and carries 2017
// tables over. The first error stops it; the steps before stay done.
//
// `sink` receives the messages the user sees (one per migrated table); `log`,
// when given, receives one line (UTF-8, English) per thing done, for the
// command-line tool.
void RunBootstrap(const AppFolders& folders, const MessageSink& sink,
                  std::vector<std::string>* log = nullptr);

// A settings file without "BossName" gains the keys BossName, AddressK (made of
// its city and address) and Address8; the former file is kept as "qm.bak".
// True when the file was repaired.
bool RepairSettingsFile(const AppFolders& folders);

enum class RegisterState { Current, Created, Upgraded };
// Creates the register when it is missing and upgrades one of the older
// 17-column layout (kept as "firms.bak"), keeping its live rows.
RegisterState PrepareEmployerRegister(const AppFolders& folders);

}  // namespace rvm
