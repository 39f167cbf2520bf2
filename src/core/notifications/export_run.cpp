/*
 * Drives an export of either kind under the folder lock: it finishes an earlier journal, locks and
 * reads the rows, takes the number, then hands the file and the marks to CommitExport. Recovery
 * from a journal uses StampOfJournal to rebuild the stamp, and CheckMarkable to look at every row
 * before MarkRows writes any. SaveRecreated writes a re-created file outside this walk, with no
 * journal and no number. RunExport fills ExportStamp as it goes, and the kind's hooks read it.
 */
#include "core/notifications/export_run.h"

#include <optional>

#include "core/base/data_files.h"
#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/table_layout.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/dbf/temp_file.h"
#include "core/error.h"
#include "core/notifications/export_commit.h"

namespace rvm {
namespace {

// A file in the data folder.
WrittenFile InDataFolder(const AppFolders& folders, const std::string& fileNumber,
                         const std::string& fileName, std::size_t count) {
    WrittenFile out;
    out.fileNumber = fileNumber;
    out.fileName = fileName;
    out.path = folders.DataDir() + out.fileName;
    out.count = int(count);
    return out;
}

}  // namespace

void FinishEarlierExport(const AppFolders& folders, const ExportTable& table) {
    FolderLock lock(folders);
    std::optional<Journal> journal = ReadJournal(folders);
    // A journal of another kind is left alone here; the check of the journal file that follows in
    // RunExport then refuses the export.
    if (journal && journal->operation == table.operation) table.finish(folders, *journal);
}

WrittenFile RunExport(const AppFolders& folders, const ExportTable& table,
                      const ExportNumbering& numbering, const ExportHooks& hooks,
                      ExportStamp& stamp, const ExportProgress& progress,
                      CodeLookups* rowCheck) {
    // The folder is held for the whole export: no other program takes a
    // number, writes a journal or finishes this one's meanwhile.
    std::optional<FolderLock> lock;
    // Nothing of this export has happened yet, so a failure to lock or to finish the earlier
    // export is told as nothing done.
    try {
        lock.emplace(folders);
        FinishEarlierExport(folders, table);
    } catch (const Error& e) {
        ThrowNothingDone(e.what());
    }
    if (FileExists(folders.AppDir() + JournalFileName)) ThrowUnfinishedOperation(folders);

    // The journal keeps the values on one line between tabs.
    for (const Cp1251& value : hooks.checkedValues)
        if (value.find_first_of("\t\r\n") != std::string::npos)
            ThrowNothingDone(hooks.unfitValues);

    try {
        // A trial name with counter 0, whose result is dropped: an identifier that cannot name a
        // file fails here, before the counter moves.
        hooks.fileName(numbering.number(0));
    } catch (const Error& e) {
        ThrowNothingDone(e.what());
    }
    std::optional<dbf::DbfTable> rows;
    std::optional<HeldRows> held;
    try {
        rows.emplace(table.path, dbf::TableAccess::ReadWrite);
        RequireLayout(*rows, NotificationFieldSpecs(table.kind));
        // The layout is checked before the locks are taken; Held false means another copy of the
        // program holds a row.
        held.emplace(rows->File());
        if (!held->Held()) ThrowNothingDone(RowsLockedMessage(table.path));
        std::optional<ExportRowCheck> check;
        if (rowCheck) check.emplace(table.kind, *rowCheck);
        // Count() bounds the read to the locked rows, so rows appended after the locks wait for
        // the next export.
        stamp.rows = hooks.readRows(*rows, held->Count(), check ? &*check : nullptr);
        // Refusals are raised only when some row goes in; with no rows, NothingToWrite below is
        // what the user sees.
        if (check && !stamp.rows.empty()) check->ThrowIfRefused();
    } catch (const ExportFailed&) {
        throw;
    } catch (const Error& e) {
        ThrowNothingDone(
            Format("Таблицата %s не може да бъде прочетена (%s).", table.path, e.what()));
    }
    if (stamp.rows.empty()) throw NothingToWrite(hooks.nothingToWrite);

    try {
        // From here on, a failure leaves this number unused for good.
        stamp.fileNumber = numbering.number(numbering.next());
    } catch (const Error& e) {
        ThrowNothingDone(Format("Броячът на файловете в %s не може да бъде увеличен (%s).",
                                numbering.counterPath, e.what()));
    }
    stamp.timeStamp = numbering.timeStamp();

    const WrittenFile out = InDataFolder(folders, stamp.fileNumber,
                                         hooks.fileName(stamp.fileNumber), stamp.rows.size());
    // The journal's arguments are laid out as file number, time stamp, the kind's values, then the
    // row runs; with two values that makes five, the valueCount + 3 that StampOfJournal checks.
    std::vector<std::string> arguments{stamp.fileNumber, stamp.timeStamp};
    arguments.insert(arguments.end(), hooks.journalValues.begin(), hooks.journalValues.end());
    arguments.push_back(RowRunsText(stamp.rows));
    CommitExport(
        folders, out, hooks.bytes(),
        [&](const std::string& temp) {
            return Journal{table.operation, arguments, {{temp, out.path, true}}};
        },
        [&] { hooks.writeMarks(rows->File()); });
    if (progress) progress(100);
    return out;
}

std::vector<std::uint32_t> SelectExportRows(dbf::DbfTable& table, std::uint32_t last,
                                            const ExportProgress& progress,
                                            const std::function<bool(dbf::DbfTable&)>& goesIn,
                                            const std::function<void(dbf::DbfTable&)>& take) {
    std::vector<std::uint32_t> rows;
    // This tracks only the last record visited; if that one does not go in, every row is dropped.
    // For example, with records 1 to 5, where 2 and 4 go in and 5 does not, nothing is returned.
    bool lastGoesIn = false;
    table.SetReadAhead(true);
    ProgressStretch reading(progress, 0, 50, last);
    for (table.GotoTop(); !table.Eof() && table.RecNo() <= last; table.Next()) {
        // With last = 200, record 101 reports 50 * 100 / 200 = 25 percent.
        reading.Done(table.RecNo() - 1);
        lastGoesIn = goesIn(table);
        if (!lastGoesIn) continue;
        rows.push_back(table.RecNo());
        take(table);
    }
    if (!lastGoesIn) rows.clear();
    return rows;
}

void CheckExportRows(const AppFolders& folders, const ExportTable& table,
                     CodeLookups& lookups, const ReadExportRows& readRows) {
    // An earlier export is finished first, so the check sees its rows already marked; the table is
    // opened read-only, with no locks.
    FinishEarlierExport(folders, table);
    dbf::DbfTable rows(table.path, dbf::TableAccess::Read);
    ExportRowCheck check(table.kind, lookups);
    if (!readRows(rows, rows.RecordCount(), &check).empty()) check.ThrowIfRefused();
}

ExportStamp StampOfJournal(const AppFolders& folders, const ExportTable& table,
                           const Journal& journal, std::size_t valueCount) {
    const auto& a = journal.arguments;
    // Two values need five arguments and exactly one step; any other shape is refused.
    if (a.size() != valueCount + 3 || journal.steps.size() != 1)
        ThrowDamagedJournal(folders, table.path, "записът е повреден");
    std::optional<std::vector<std::uint32_t>> rows = ParseRowRuns(a.back());
    if (!rows) ThrowDamagedJournal(folders, table.path, "записът е повреден");
    // a[0] is the file number and a[1] the time stamp, as RunExport laid them out.
    return {a[0], a[1], std::move(*rows)};
}

void CheckMarkable(const AppFolders& folders, const ExportTable& table, dbf::TableFile& file,
                   const ExportStamp& stamp,
                   const std::function<bool(std::size_t position, const char* record)>& markable) {
    std::string record(file.RecordLength(), ' ');
    for (std::size_t i = 0; i < stamp.rows.size(); ++i) {
        const std::uint32_t n = stamp.rows[i];
        // A row beyond the record count or unreadable means the table is not the one the journal
        // was written for.
        if (n > file.RecordCount() || !file.ReadRecord(n, record.data()))
            ThrowDamagedJournal(folders, table.path, Format("таблицата няма запис %d", n));
        // Asked of every row, so that a kind can note what it finds.
        const bool fits = markable(i, record.data());
        // A record whose first byte is not kLiveFlag (a deleted row) is refused like one that does
        // not fit; the first bad row stops the check.
        if (record[0] != dbf::kLiveFlag || !fits)
            ThrowDamagedJournal(folders, table.path,
                                Format("запис %d не е нито чакащ, нито от файл %s", n,
                                       stamp.fileNumber));
    }
}

void MarkRows(dbf::TableFile& file, const ExportStamp& stamp,
              const std::function<void(std::size_t position, char* record)>& mark,
              const ExportProgress& progress) {
    std::string record(file.RecordLength(), ' ');
    // Done(i) runs before each row, so with 4 rows it reports 50, 62, 75, 87; RunExport reports
    // 100 itself after committing.
    ProgressStretch marking(progress, 50, 100, stamp.rows.size());
    for (std::size_t i = 0; i < stamp.rows.size(); ++i) {
        marking.Done(i);
        file.ReadRecord(stamp.rows[i], record.data());
        mark(i, record.data());
        file.RewriteRecord(stamp.rows[i], record.data(), false);
    }
    // One flush after all rewrites, before the caller removes the journal.
    file.Flush();
}

WrittenFile SaveRecreated(const AppFolders& folders, const std::string& fileNumber,
                          const std::string& fileName, std::size_t count,
                          const std::function<std::string()>& bytes) {
    const WrittenFile out = InDataFolder(folders, fileNumber, fileName, count);
    try {
        // This replaces the earlier file in place, with no journal and no counter; a failure is
        // told with the file's name and the data folder.
        dbf::WriteFileAtomically(out.path, bytes(), true);
    } catch (const Error& e) {
        throw Error(Format("Файлът за ЗЕФ %s не може да бъде записан в %s (%s).", out.fileName,
                           folders.DataDirNoSlash(), e.what()));
    }
    return out;
}

}  // namespace rvm
