#pragma once

#include <string>
#include <vector>

#include "core/base/data_files.h"
#include "core/base/globals.h"

namespace rvm::dbf {
class DbfTable;
}

namespace rvm {

// A table of the program is read and written only in its own layout: a
// column missing, or narrower or wider than the layout has it, would have
// marks cut ("000" for a file number) or rows read wrong. These throw, naming
// the table and the column, before any row is read or written. (The wider
// columns of the 2017 tables are the business of their migration, which
// reads them under their own names.)

// The open `table` against `specs` ("F1;C;2;0", ...).
void RequireLayout(const dbf::DbfTable& table, const std::vector<std::string>& specs);

// The table at `path`, opened only to look at its columns.
void RequireLayout(const std::string& path, const std::vector<std::string>& specs);

// The layout of the notification tables of `kind`.
const std::vector<std::string>& NotificationFieldSpecs(NotificationKind kind);

// The active employer's notification table of `kind`, before a window opens
// it.
void RequireNotificationLayout(const AppFolders& folders, NotificationKind kind);

}  // namespace rvm
