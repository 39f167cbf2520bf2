#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/dbf/table_file.h"
#include "core/notifications/export_outcome.h"

// The part of an export that keeps the marks in a notification table and the
// file for the agency in agreement, whatever the kind of notification.
// Writing the file and marking its rows change two files; no failure and no
// kill between the two may leave rows marked with a file number whose file
// does not exist, nor a file whose rows are still pending (they would be
// sent a second time). An export therefore:
//
//  1. opens the table shared and takes the record locks of all its rows at
//     once (HeldRows). A row that another copy of the program is changing
//     fails the export here, before anything is written. The window's own
//     data set has stored its row and only browses, so it is no obstacle;
//     rows appended meanwhile lie beyond the locked ones and are left for
//     the next export;
//  2. reads its rows and builds the document under the locks;
//  3. advances the counter and takes the time stamp (a failure from here on
//     leaves a gap in the numbers, which are never given back);
//  4. writes the file under a temporary name beside its final name, held
//     open until it has that name so that the clean-up of a start elsewhere
//     leaves it alone, then the journal (core/base/journal.h) naming the
//     rename and, as its arguments, everything the marks need; then renames
//     the file into place (PlaceExportFile). Until the journal is on disk
//     nothing visible has changed; from then on the export has happened and
//     only has to be completed. A refused rename is undone (the journal
//     removed): nothing is marked and there is no file;
//  5. writes the marks of every row in place, one write per row, flushes
//     the table and removes the journal.
//
// After a kill from the journal on, the next start (FinishExportJournal)
// does the rename if it is not done and writes the marks of every row the
// journal names again. The marks are checked first: a row that is neither
// pending nor marked with the journal's file number means the table was
// replaced meanwhile, and the journal is left for the user instead of
// marking a stranger's rows. A failure while marking leaves the journal as
// well; the caller is told that the file exists and that its rows are
// marked by the next export (which finishes the journal first) or the next
// start.

namespace rvm {

// The record locks of all rows of a table, held for this opener while the
// object lives.
class HeldRows {
public:
    explicit HeldRows(dbf::TableFile& file);
    ~HeldRows();
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

    bool Held() const { return held_; }
    std::uint32_t Count() const { return count_; }

private:
    dbf::TableFile& file_;
    std::uint32_t count_ = 0;
    bool held_ = false;
};

// The message when another copy of the program holds a row of `tablePath`.
std::string RowsLockedMessage(const std::string& tablePath);

// Row numbers as the journal keeps them, in runs: "4-5,9,11-20"; and back
// (nullopt for a damaged text).
std::string RowRunsText(const std::vector<std::uint32_t>& rows);
std::optional<std::vector<std::uint32_t>> ParseRowRuns(const std::string& text);

// Step 4: writes `bytes` beside `target`, writes the journal `journalFor`
// makes from the temporary path (its one step renames that into `target`)
// and renames. Afterwards the file is in place and the journal stays until
// the caller has written the marks. rvm::Error, with the temporary file and
// the journal gone, when the file is not in place.
void PlaceExportFile(const AppFolders& folders, const std::string& target,
                     const std::string& bytes,
                     const std::function<Journal(const std::string& temp)>& journalFor);

// Steps 4 and 5 for `file` (its path, name and number): PlaceExportFile,
// then `writeMarks`, then the journal removed. A file not put in place is
// told with ThrowFileNotWritten, marks not all written with
// ThrowMarkingNotFinished.
void CommitExport(const AppFolders& folders, const WrittenFile& file, const std::string& bytes,
                  const std::function<Journal(const std::string& temp)>& journalFor,
                  const std::function<void()>& writeMarks);

// Finishes an export the journal names: the rename if it is not done, then
// `writeMarks` on the table at `tablePath` with all its rows held, then the
// journal removed. False, with the journal removed and nothing marked, when
// the file never got into place. rvm::Error, leaving the journal, when a row
// is held elsewhere (`fileName` names the file in the message) or
// `writeMarks` throws.
bool FinishExportJournal(const AppFolders& folders, const Journal& journal,
                         const std::string& tablePath, const std::string& fileName,
                         const std::function<void(dbf::TableFile&)>& writeMarks);

// ---- the messages of an export that did not end as it should (UTF-8) ----

// Nothing was written and nothing marked: `why` and that outcome.
[[noreturn]] void ThrowNothingDone(const std::string& why);
// Another operation's journal is still there; it would refuse ours only
// after the counter moved, so the export refuses before anything happens.
[[noreturn]] void ThrowUnfinishedOperation(const AppFolders& folders);
// The file `fileName` could not be written or put in place; its number
// stays unused.
[[noreturn]] void ThrowFileNotWritten(const AppFolders& folders, const std::string& fileName,
                                      const std::string& fileNumber, const std::string& why);
// The file is in place and the marks did not all get written; the next
// export or start writes them.
[[noreturn]] void ThrowMarkingNotFinished(const AppFolders& folders, const std::string& fileName,
                                          const std::string& why);
// A journal that cannot be finished: the user is told what to look at.
[[noreturn]] void ThrowDamagedJournal(const AppFolders& folders, const std::string& tablePath,
                                      const std::string& why);

}  // namespace rvm
