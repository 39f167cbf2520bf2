#pragma once

#include "core/app/globals.h"
#include "core/app/user_message.h"
#include "core/text/cp1251.h"

namespace rvm {

// The active employer's notification tables carry the active names
// ("UTD62_2025.DBF", "UTD123_2025.DBF"); every other employer's tables are
// parked under names made of its identifier and kind.

// Gives the active tables the parked names of employer (ono, onoFlag). A
// parked table already under such a name is not deleted but kept under
// the backup name ono_k_62_2025.bak (or with "_2", "_3", ... added), so no
// employer's notifications are lost. Both tables move or neither does: when
// the second rename fails, the first is undone. A failed rename raises an
// error.
void ParkActiveTables(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag);

// Gives employer (ono, onoFlag)'s parked tables the active names; a
// 2017-layout parked table still present is carried over into the active one.
void ActivateTables(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag,
                    const MessageSink& sink);

// Creates each active table that is missing.
void EnsureActiveTables(const AppFolders& folders);

}  // namespace rvm
