#pragma once

#include <string>
#include <string_view>

#include "core/records/layouts.h"

namespace rvm {

// Looks for a pending notification (not exported, not deleted) with the same
// key as the one being saved: the Art. 62 key is F1+F2+F3+F5+F12 at full
// widths, the Art. 123 key is F6. The index is built anew from the table on
// every call and left on disk beside it ("UTD62_2025.ntx", "UTD123_2025.ntx").
//
// `searchText` is what the window joins from the record being saved. The
// result is the lowest record number holding the key, 0 when none does, -1
// when the index has no such tag. A window editing an existing record treats
// its own record number as no duplicate.
int FindPendingDuplicate(const std::string& dataDir, NotificationKind kind,
                         std::string_view searchText);

}  // namespace rvm
