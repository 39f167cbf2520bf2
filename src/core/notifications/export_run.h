#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/table_file.h"
#include "core/notifications/export_check.h"
#include "core/notifications/export_outcome.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"

// The walk of an export, one for both kinds of notification: the steps that
// core/notifications/export_commit.h describes, each with the message of
// its failure, and the re-created file written the same way for both. A
// kind brings its table and its journal kind (ExportTable) and, as hooks,
// which rows go in, the document they make, its journal and how a row is
// marked (ExportHooks).

namespace rvm {

// A kind's table of notifications and the journal kind of its exports.
struct ExportTable {
    NotificationKind kind;
    std::string path;
    const char* operation;  // the journal kind
    // Finishes an export of this kind that the journal names (see
    // FinishArt62Export).
    bool (*finish)(const AppFolders& folders, const Journal& journal);
};

// An export of the kind left unfinished earlier in this run (its marking
// failed) is finished before the table is read again.
void FinishEarlierExport(const AppFolders& folders, const ExportTable& table);

// Where an export takes its file number and time stamp (step 3): the counter
// of the program folder's settings and the clock, given from the layers
// above (ExportNumberingOf in core/employers/active_employer.h).
struct ExportNumbering {
    std::string counterPath;                         // where the counter is kept
    std::function<int()> next;                       // advances it; rvm::Error
    std::function<std::string(int counter)> number;  // its file number, "00008"
    std::function<Cp1251()> timeStamp;
};

// What an export writes into its rows whatever the kind, kept in the journal
// until the rows carry it. A kind's record adds its own values.
struct ExportStamp {
    std::string fileNumber;
    Cp1251 timeStamp;
    std::vector<std::uint32_t> rows;  // in file order
};

// The rows of a new file among records 1 to `last`, in table order, each
// checked by `check` when given (and, when the export reads them, added to
// its document); none when there is nothing new to write.
using ReadExportRows = std::function<std::vector<std::uint32_t>(
    dbf::DbfTable& table, std::uint32_t last, ExportRowCheck* check)>;

// The walk of ReadExportRows: the rows among records 1 to `last` that `goesIn`,
// each handed to `take` as the current record; none when the last of the
// records does not go in. Reading them is the first half of `progress`.
std::vector<std::uint32_t> SelectExportRows(dbf::DbfTable& table, std::uint32_t last,
                                            const ExportProgress& progress,
                                            const std::function<bool(dbf::DbfTable&)>& goesIn,
                                            const std::function<void(dbf::DbfTable&)>& take);

// What a kind does at the steps of its export.
struct ExportHooks {
    // The kind's values the journal keeps, on one line between tabs, after
    // the file number and the time stamp. `checkedValues`, as they were
    // given, must hold no tab and no line break, or the user is told
    // `unfitValues`.
    std::vector<Cp1251> journalValues;
    std::vector<Cp1251> checkedValues;
    std::string unfitValues;
    // The name of the file numbered `fileNumber`; rvm::Error when the
    // employer's identifier cannot name a file, which stops the export
    // before a number is taken.
    std::function<std::string(const std::string& fileNumber)> fileName;
    // Step 2, into the kind's document; what NothingToWrite says when no row
    // goes in.
    ReadExportRows readRows;
    std::string nothingToWrite;
    // The document's bytes, once its rows are read.
    std::function<std::string()> bytes;
    // Step 5: the marks written into the table's rows, which this opener
    // holds.
    std::function<void(dbf::TableFile& file)> writeMarks;
};

// Writes the rows `hooks` reads into the next file and marks them with it.
// `stamp` (the part of the kind's record that its journal and marks hooks
// read) gets the rows, the file number and the time stamp as the walk takes
// them. Throws ExportFailed with the user's message when the export did not
// end with the file written and its rows marked; RowsRefused, before a
// number is taken, when `rowCheck` is given and a row fails the check.
WrittenFile RunExport(const AppFolders& folders, const ExportTable& table,
                      const ExportNumbering& numbering, const ExportHooks& hooks,
                      ExportStamp& stamp, const ExportProgress& progress,
                      CodeLookups* rowCheck);

// The check of RunExport's `rowCheck` alone: throws RowsRefused when a row
// the export would write fails; changes nothing.
void CheckExportRows(const AppFolders& folders, const ExportTable& table,
                     CodeLookups& lookups, const ReadExportRows& readRows);

// An export's journal (its kind `table.operation`) holds the file number, the
// time stamp, the kind's `valueCount` values and the rows, with the one
// rename. The stamp of `journal`; ThrowDamagedJournal when it is not of that
// shape.
ExportStamp StampOfJournal(const AppFolders& folders, const ExportTable& table,
                           const Journal& journal, std::size_t valueCount);

// Step 5 in two halves, around the kind's look-up of its mark columns.
// Every row of `stamp` must be live and `markable` (pending, or carrying
// this file's number already: an earlier attempt got that far); all are
// looked at before the first is written. `position` counts from 0.
void CheckMarkable(const AppFolders& folders, const ExportTable& table, dbf::TableFile& file,
                   const ExportStamp& stamp,
                   const std::function<bool(std::size_t position, const char* record)>& markable);
// Puts `mark`'s marks into each row's record, rewrites it and flushes the
// table; `progress` runs from 50 to 100.
void MarkRows(dbf::TableFile& file, const ExportStamp& stamp,
              const std::function<void(std::size_t position, char* record)>& mark,
              const ExportProgress& progress);

// Writes a re-created file, `fileName` numbered `fileNumber` with `count`
// notifications, into the data folder, replacing the earlier one. rvm::Error
// with the user's message when it cannot be written.
WrittenFile SaveRecreated(const AppFolders& folders, const std::string& fileNumber,
                          const std::string& fileName, std::size_t count,
                          const std::function<std::string()>& bytes);

}  // namespace rvm
