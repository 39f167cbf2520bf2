#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/records/layouts.h"

namespace rvm {

// Looks for a pending notification (not exported, not deleted) with the same
// key as the one being saved: the Art. 62 key is F1+F2+F3+F5+F12 at full
// widths, the Art. 123 key is F6. The index is kept in memory per table
// from one call to the next and brought up to date with the table before
// each search (see dbf::KeyIndex), so that a check costs a pass over the
// table only when another program changed it; each call leaves the index as
// of that moment on disk beside the table ("UTD62_2025.ntx",
// "UTD123_2025.ntx"), writing the file only when it would differ.
//
// The main window owns one for the whole run and lends it to the entry
// windows, whose checks take it; what it keeps lasts as long as it does.
class DuplicateIndex {
public:
    DuplicateIndex();
    ~DuplicateIndex();
    DuplicateIndex(const DuplicateIndex&) = delete;
    DuplicateIndex& operator=(const DuplicateIndex&) = delete;

    // `searchText` is what the window joins from the record being saved.
    // The result is the lowest record number holding the key, 0 when none
    // does, -1 when the index has no such tag. A window editing an existing
    // record treats its own record number as no duplicate.
    int FindPending(const std::string& dataDir, NotificationKind kind,
                    std::string_view searchText);

    // Drops the indexes kept in memory; the next check reads its table whole.
    void Forget();

private:
    struct PendingIndex;

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<PendingIndex>> byTable_;
};

}  // namespace rvm
