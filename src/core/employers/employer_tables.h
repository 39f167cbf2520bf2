#pragma once

#include <vector>

#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/base/user_message.h"
#include "core/text/cp1251.h"

namespace rvm {

// The active employer's notification tables carry the active names
// ("UTD62_2025.DBF", "UTD123_2025.DBF"); every other employer's tables are
// parked under names made of its identifier and kind.

// The renames that give the active tables the parked names of employer
// (ono, onoFlag). A parked table already under such a name is not deleted
// but first moved aside to the backup name ono_k_62_2025.bak (or with "_2",
// "_3", ... added), so no employer's notifications are lost. Throws, with
// nothing changed, when an active table is missing.
std::vector<RenameStep> ParkSteps(const AppFolders& folders, const Cp1251& ono,
                                  const Cp1251& onoFlag);

// The renames that give employer (ono, onoFlag)'s parked tables the active
// names. Throws, with nothing changed, when a parked table is missing.
std::vector<RenameStep> ActivateSteps(const AppFolders& folders, const Cp1251& ono,
                                      const Cp1251& onoFlag);

// Creates each active table that is missing.
void EnsureActiveTables(const AppFolders& folders);

}  // namespace rvm
