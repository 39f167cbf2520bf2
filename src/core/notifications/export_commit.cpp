/*
 * Writes an export file and marks its rows through a journal, so that an interrupted export can be
 * finished later. PlaceExportFile writes the bytes to a synced temporary file beside the target,
 * then writes the journal and carries out its renames. CommitExport then runs the caller's marking
 * and removes the journal only when both steps succeed. FinishExportJournal replays a leftover
 * journal and marks rows only when the file got its name. HeldRows locks every row of a table for
 * its lifetime, and the Throw functions word each failure according to whether the file was
 * written.
 */
#include "core/notifications/export_commit.h"

#include <filesystem>

#include "core/base/data_files.h"
#include "core/base/file_ops.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/format.h"
#include "core/dbf/os_file.h"
#include "core/dbf/system.h"
#include "core/dbf/temp_file.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm {
namespace {

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    dbf::BeforeFileChange(dbf::FileChange::Delete);
    std::filesystem::remove(PathOf(path), ec);
}

}  // namespace

// The header is refreshed first so that the count includes rows appended elsewhere; the destructor
// unlocks that same count.
HeldRows::HeldRows(dbf::TableFile& file) : file_(file) {
    file_.RefreshHeader();
    count_ = file_.RecordCount();
    held_ = file_.TryLockRecords(count_);
}

HeldRows::~HeldRows() {
    if (held_) file_.UnlockRecords(count_);
}

std::string RowsLockedMessage(const std::string& tablePath) {
    return "Запис от " + tablePath +
           " се променя в друго копие на програмата. Опитайте отново, след като то запише или "
           "откаже промяната.";
}

// Consecutive numbers collapse into runs, assuming ascending input: {3,4,5,9,11,12} gives
// "3-5,9,11-12".
std::string RowRunsText(const std::vector<std::uint32_t>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(rows[i]);
        if (j > i) out += '-' + std::to_string(rows[j]);
        i = j + 1;
    }
    return out;
}

// Reverses RowRunsText, so "3-5,9" gives {3,4,5,9}. An empty text, an empty run, row 0, a reversed
// range or a number beyond 32 bits gives nullopt.
std::optional<std::vector<std::uint32_t>> ParseRowRuns(const std::string& text) {
    std::vector<std::uint32_t> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string run = text.substr(start, comma - start);
        const std::size_t dash = run.find('-');
        try {
            std::size_t used = 0;
            const unsigned long first = std::stoul(run.substr(0, dash), &used);
            // Comparing the characters used rejects trailing text such as "5a".
            if (used != run.substr(0, dash).size()) return std::nullopt;
            unsigned long last = first;
            if (dash != std::string::npos) {
                last = std::stoul(run.substr(dash + 1), &used);
                if (used != run.size() - dash - 1) return std::nullopt;
            }
            if (first < 1 || last < first || last > UINT32_MAX) return std::nullopt;
            for (unsigned long n = first; n <= last; ++n) rows.push_back(std::uint32_t(n));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        start = comma + 1;
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

void CommitExport(const AppFolders& folders, const WrittenFile& file, const std::string& bytes,
                  const std::function<Journal(const std::string& temp)>& journalFor,
                  const std::function<void()>& writeMarks) {
    // A failure while placing the file reports that nothing was done and the file number stays
    // unused. A failure while marking comes after the file is in place, so it reports that the
    // marking will be finished later, and the journal is left behind for that.
    try {
        PlaceExportFile(folders, file.path, bytes, journalFor);
    } catch (const Error& e) {
        ThrowFileNotWritten(folders, file.fileName, file.fileNumber, e.what());
    }
    try {
        writeMarks();
    } catch (const Error& e) {
        ThrowMarkingNotFinished(folders, file.fileName, e.what());
    }
    RemoveJournal(folders);
}

void PlaceExportFile(const AppFolders& folders, const std::string& target,
                     const std::string& bytes,
                     const std::function<Journal(const std::string& temp)>& journalFor) {
    std::string temp;
    dbf::OsFile tempFile;
    // The handle is closed before the temporary file is removed. Removal is skipped when no
    // temporary path was made yet.
    auto discard = [&] {
        tempFile.Close();
        if (!temp.empty()) RemoveQuietly(temp);
    };
    try {
        temp = dbf::NewTempPathBeside(target);
        tempFile = dbf::OsFile::Create(temp, false);
        tempFile.WriteAt(0, bytes.data(), bytes.size());
        // The bytes and the folder entry are synced before the journal is written, so the journal
        // only ever names a temporary file that is already on disk.
        tempFile.Sync();
        dbf::SyncFolderOf(temp);
    } catch (const Error&) {
        discard();
        throw;
    }

    const Journal journal = journalFor(temp);
    try {
        WriteJournal(folders, journal);
    } catch (const Error&) {
        discard();
        throw;
    }
    try {
        CarryOutRenames(journal);
    } catch (const Error&) {
        // A rename either happened or did not: the file is not there.
        RemoveJournal(folders);
        discard();
        throw;
    }
    // On success only the handle is closed; the temporary file is not removed here.
    tempFile.Close();
}

bool FinishExportJournal(const AppFolders& folders, const Journal& journal,
                         const std::string& tablePath, const std::string& fileName,
                         const std::function<void(dbf::TableFile&)>& writeMarks) {
    // The renames run again first. The target of the journal's first step then decides whether the
    // file exists, so the journal must hold at least one step.
    CarryOutRenames(journal);
    if (!FileExists(journal.steps.front().to)) {
        // The file never got its name (its temporary file is gone): nothing
        // was marked, and nothing is.
        RemoveJournal(folders);
        return false;
    }
    dbf::DbfTable table(tablePath, dbf::TableAccess::ReadWrite);
    // Every row is locked before marking. If another copy holds a row, the error leaves everything
    // unmarked and keeps the journal for a later attempt.
    HeldRows held(table.File());
    if (!held.Held())
        throw Error(Format("Отбелязването на записите от файла за ЗЕФ %s не е довършено. ",
                           fileName) +
                    RowsLockedMessage(tablePath));
    writeMarks(table.File());
    RemoveJournal(folders);
    return true;
}

// Passes false to ExportFailed, where ThrowMarkingNotFinished passes true once the file has been
// written.
void ThrowNothingDone(const std::string& why) {
    throw ExportFailed(
        why + " Файлът за ЗЕФ не е създаден и нито един запис не е отбелязан като изпратен.",
        false);
}

void ThrowUnfinishedOperation(const AppFolders& folders) {
    ThrowNothingDone(Format("Предишна операция с файловете не е довършена (%s). Затворете "
                            "програмата и я стартирайте отново.",
                            folders.AppDir() + JournalFileName));
}

void ThrowFileNotWritten(const AppFolders& folders, const std::string& fileName,
                         const std::string& fileNumber, const std::string& why) {
    ThrowNothingDone(Format("Файлът за ЗЕФ %s не може да бъде записан в %s (%s). Номер %s "
                            "остава неизползван.",
                            fileName, folders.DataDirNoSlash(), why, fileNumber));
}

void ThrowMarkingNotFinished(const AppFolders& folders, const std::string& fileName,
                             const std::string& why) {
    throw ExportFailed(
        Format("Файлът за ЗЕФ %s е записан в %s, но отбелязването на записите в него като "
               "изпратени не завърши (%s). То ще бъде довършено при следващото създаване на "
               "файл за ЗЕФ или при следващото стартиране на програмата.",
               fileName, folders.DataDirNoSlash(), why),
        true);
}

// Throws a plain Error rather than ExportFailed. It names the journal path twice: once as where
// the export was recorded and once as the file to delete.
void ThrowDamagedJournal(const AppFolders& folders, const std::string& tablePath,
                         const std::string& why) {
    const std::string journal = folders.AppDir() + JournalFileName;
    throw Error(Format("Прекъснатото създаване на файл за ЗЕФ, записано в %s, не може да бъде "
                       "довършено: %s. Проверете таблицата %s и файла за ЗЕФ и изтрийте %s.",
                       journal, why, tablePath, journal));
}

}  // namespace rvm
