// The export and the re-creation of the Art. 123 file. The marks and the
// file are kept in agreement as core/notifications/export_commit.h
// describes; the journal carries the file number, the time stamp, the
// batch's header values, the active employer and the rows to mark.
//
// The re-creation takes every row that carries the file number, wherever it
// lies. The rows of one file need not lie next to each other: an export
// takes every pending row, also one left between exported rows, so a file
// can hold rows 2, 4 and 5 around the rows 3 of an earlier file. Stopping at
// the first row of another file would write a file with fewer rows than the
// one that was sent.

#include "core/art123/export.h"

#include <optional>
#include <vector>

#include "core/art123/entry_checks.h"
#include "core/base/data_files.h"
#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/table_layout.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/employers/active_employer.h"
#include "core/notifications/export_check.h"
#include "core/notifications/export_commit.h"
#include "core/records/layouts.h"

namespace rvm {
namespace {

std::string TablePath(const AppFolders& folders) {
    return dbf::ResolveFileName(folders.DataDir() + ActiveTableName(NotificationKind::Art123));
}

// What an export writes into its rows, kept in the journal until the rows
// carry it.
struct ExportRecord {
    std::string fileNumber;
    Cp1251 timeStamp;
    Art123Header header;
    Cp1251 activeId;
    std::vector<std::uint32_t> rows;  // in file order
};

Journal ExportJournal(const ExportRecord& r, const std::string& temp, const std::string& target) {
    const Art123Header& h = r.header;
    return {Art123ExportOperation,
            {r.fileNumber, r.timeStamp, h.relationshipKind, h.correctionCode, h.changeBasis,
             h.previousEmployer, h.changeDate, r.activeId,
             RowRunsText(r.rows)},
            {{temp, target, true}}};
}

ExportRecord FromJournal(const AppFolders& folders, const Journal& journal) {
    const auto& a = journal.arguments;
    if (a.size() != 9 || journal.steps.size() != 1)
        ThrowDamagedJournal(folders, TablePath(folders), "записът е повреден");
    std::optional<std::vector<std::uint32_t>> rows = ParseRowRuns(a[8]);
    if (!rows) ThrowDamagedJournal(folders, TablePath(folders), "записът е повреден");
    return {a[0], a[1], {a[2], a[3], a[4], a[5], a[6], {}}, a[7], std::move(*rows)};
}

// The marks of the row at `position` (from 1) in the file, whose F5 stood
// at `rowF5` before.
ExportMarks MarksOf(const ExportRecord& r, std::string_view rowF5, int position) {
    return Art123ExportMarks(r.fileNumber, r.timeStamp, rowF5, r.header, r.activeId, position);
}

// Writes the marks of the rows into the table, whose rows this opener holds.
// Every row must be pending, or carry this file's number already (an
// earlier attempt got that far; its FILENAME, named after the F5 it had
// before, stays); they are all looked at before the first is written.
void WriteMarks(const AppFolders& folders, dbf::TableFile& file, const ExportRecord& r,
                const ExportProgress& progress = {}) {
    const dbf::FieldDef& exported = file.Field(control::Exported);
    const dbf::FieldDef& intId = file.Field(control::IntId);
    const dbf::FieldDef& f5 = file.Field(art123::NewEmployer);
    std::string record(file.RecordLength(), ' ');
    std::vector<bool> markedHere;
    for (const std::uint32_t n : r.rows) {
        if (n > file.RecordCount() || !file.ReadRecord(n, record.data()))
            ThrowDamagedJournal(folders, TablePath(folders),
                                Format("таблицата няма запис %d", n));
        const bool pending = IsPending(dbf::RawField(record.data(), exported));
        const bool here = !pending && dbf::FieldString(record.data(), intId) == r.fileNumber;
        if (record[0] != dbf::kLiveFlag || !(pending || here))
            ThrowDamagedJournal(folders, TablePath(folders),
                                Format("запис %d не е нито чакащ, нито от файл %s", n,
                                       r.fileNumber));
        markedHere.push_back(here);
    }

    std::vector<const dbf::FieldDef*> markFields;
    for (const auto& [column, value] : MarksOf(r, "", 1))
        markFields.push_back(&file.Field(column));
    const dbf::FieldDef* const fileName = &file.Field(control::FileName);
    ProgressStretch marking(progress, 50, 100, r.rows.size());
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        marking.Done(i);
        file.ReadRecord(r.rows[i], record.data());
        const ExportMarks marks =
            MarksOf(r, dbf::FieldString(record.data(), f5), int(i) + 1);
        for (std::size_t m = 0; m < marks.size(); ++m) {
            if (markedHere[i] && markFields[m] == fileName) continue;
            dbf::PutRawField(record.data(), *markFields[m], marks[m].second);
        }
        file.RewriteRecord(r.rows[i], record.data(), false);
    }
    file.Flush();
}

// An export left unfinished earlier in this run (its marking failed) is
// finished before the table is read again.
void FinishUnfinishedExport(const AppFolders& folders) {
    FolderLock lock(folders);
    std::optional<Journal> journal = ReadJournal(folders);
    if (journal && journal->operation == Art123ExportOperation)
        FinishArt123Export(folders, *journal);
}

// The rows of a new file among records 1 to `last`: every pending row, in
// table order, each added to `doc` as it will stand marked and checked by
// `check` when given. None when the last row is exported: there is nothing
// new, whatever lies before it.
std::vector<std::uint32_t> SelectRows(dbf::DbfTable& table, std::uint32_t last,
                                      const ExportRecord& r, NotificationDocument* doc,
                                      const ExportProgress& progress,
                                      ExportRowCheck* check = nullptr) {
    const int exported = table.FieldNumber(control::Exported);
    // The document holds no mark but the header values and F5, which do not
    // depend on the file number or the row's place.
    const ExportMarks marks = MarksOf(r, "", 1);
    std::vector<std::uint32_t> rows;
    bool lastPending = false;
    table.SetReadAhead(true);
    ProgressStretch reading(progress, 0, 50, last);
    for (table.GotoTop(); !table.Eof() && table.RecNo() <= last; table.Next()) {
        reading.Done(table.RecNo() - 1);
        lastPending = IsPending(table.GetFieldRawView(exported));
        if (!lastPending) continue;
        rows.push_back(table.RecNo());
        auto marked = [&](std::string_view column) -> Cp1251 {
            for (const auto& [name, value] : marks)
                if (name == column) return value;
            return table.GetFieldString(column);
        };
        if (doc) doc->AddRow(marked);
        if (check) {
            // The row as the window's check before storing reads it, with
            // the values it will carry marked.
            std::vector<Cp1251> texts;
            for (const char* column : kArt123ScreenColumns) texts.push_back(marked(column));
            const Art123Screen screen = Art123ScreenOfRow(texts);
            check->Check(table.RecNo(), CollectArt123Values(screen), screen.personId,
                         screen.personId);
        }
    }
    if (!lastPending) rows.clear();
    return rows;
}

WrittenFile SaveRecreated(const AppFolders& folders, const std::string& fileNumber,
                          const Cp1251& employerId, const NotificationDocument& doc) {
    WrittenFile out;
    out.fileNumber = fileNumber;
    out.fileName = Art123FileName(employerId, fileNumber);
    out.path = folders.DataDir() + out.fileName;
    out.count = int(doc.RowCount());
    try {
        dbf::WriteFileAtomically(out.path, doc.Bytes(), true);
    } catch (const Error& e) {
        throw Error(Format("Файлът за ЗЕФ %s не може да бъде записан в %s (%s).", out.fileName,
                           folders.DataDirNoSlash(), e.what()));
    }
    return out;
}

}  // namespace

bool FinishArt123Export(const AppFolders& folders, const Journal& journal) {
    FolderLock lock(folders);
    const ExportRecord r = FromJournal(folders, journal);
    return FinishExportJournal(folders, journal, TablePath(folders),
                               Art123FileName(r.activeId, r.fileNumber),
                               [&](dbf::TableFile& file) { WriteMarks(folders, file, r); });
}

Art123ExportPreview PreviewArt123Export(const AppFolders& folders) {
    FinishUnfinishedExport(folders);
    Art123ExportPreview preview;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        const int exported = table.FieldNumber(control::Exported);
        for (table.GotoBottom(); table.RecNo() != 0 && !table.Bof(); table.Prior()) {
            if (!IsPending(table.GetFieldRawView(exported))) break;
            ++preview.count;
        }
    }
    preview.submitter = Cp1251ToUtf8(SubmitterName(folders));
    return preview;
}

std::string Art123ExportQuestion(const Art123ExportPreview& preview) {
    return "       Потвърдете създаване на файл за ЗЕФ     \n                        с " +
           std::to_string(preview.count) + " РВМ !" + "\n\n" + " име на приносител: " +
           preview.submitter + "\n" + "(името на приносителя може да промените от Параметри) ";
}

std::string Art123RecreateQuestion() {
    return " Повторно създаване XML за ЗЕФ     \n        и/или документи ?";
}

std::string Art123RecreateCaption(const Cp1251& fileName) {
    return "група No." + Cp1251ToUtf8(fileName);
}

void CheckArt123ExportRows(const AppFolders& folders, const Art123Header& header,
                           const Cp1251& activeEmployerId, CodeLookups& lookups) {
    FinishUnfinishedExport(folders);
    ExportRecord r;
    r.header = header;
    r.activeId = activeEmployerId;
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    ExportRowCheck check(NotificationKind::Art123, lookups);
    if (!SelectRows(table, table.RecordCount(), r, nullptr, {}, &check).empty())
        check.ThrowIfRefused();
}

WrittenFile ExportArt123(const AppFolders& folders, const Art123Header& header,
                         const Cp1251& activeEmployerId, const ExportProgress& progress,
                         CodeLookups* rowCheck) {
    // The folder is held for the whole export: no other program takes a
    // number, writes a journal or finishes this one's meanwhile.
    std::optional<FolderLock> lock;
    try {
        lock.emplace(folders);
        FinishUnfinishedExport(folders);
    } catch (const Error& e) {
        ThrowNothingDone(e.what());
    }
    if (FileExists(folders.AppDir() + JournalFileName)) ThrowUnfinishedOperation(folders);

    // The journal keeps the values on one line between tabs.
    for (const Cp1251* value :
         {&header.relationshipKind, &header.correctionCode, &header.changeBasis,
          &header.previousEmployer, &header.changeDate, &activeEmployerId})
        if (value->find_first_of("\t\r\n") != std::string::npos)
            ThrowNothingDone("Данните в заглавието на РВМ съдържат непозволени знаци.");

    ExportRecord r;
    r.header = header;
    r.activeId = activeEmployerId;
    // The file is named after the employer: an identifier that cannot name a
    // file stops the export before a number is taken.
    try {
        Art123FileName(activeEmployerId, FileCounterText(0));
    } catch (const Error& e) {
        ThrowNothingDone(e.what());
    }
    // The first row's F4 and F5 as marked name the employers of the file.
    Art123Document doc(header.previousEmployer, activeEmployerId);
    std::optional<dbf::DbfTable> table;
    std::optional<HeldRows> held;
    try {
        table.emplace(TablePath(folders), dbf::TableAccess::ReadWrite);
        RequireLayout(*table, NotificationFieldSpecs(NotificationKind::Art123));
        held.emplace(table->File());
        if (!held->Held()) ThrowNothingDone(RowsLockedMessage(TablePath(folders)));
        std::optional<ExportRowCheck> check;
        if (rowCheck) check.emplace(NotificationKind::Art123, *rowCheck);
        r.rows = SelectRows(*table, held->Count(), r, &doc, progress, check ? &*check : nullptr);
        if (check && !r.rows.empty()) check->ThrowIfRefused();
    } catch (const ExportFailed&) {
        throw;
    } catch (const Error& e) {
        ThrowNothingDone(Format("Таблицата %s не може да бъде прочетена (%s).",
                                TablePath(folders), e.what()));
    }
    if (r.rows.empty()) throw NothingToWrite(kArt123NothingNew);

    try {
        r.fileNumber = FileCounterText(NextFileCounter(folders));
    } catch (const Error& e) {
        ThrowNothingDone(Format("Броячът на файловете в %s не може да бъде увеличен (%s).",
                                SettingsPath(folders), e.what()));
    }
    r.timeStamp = ExportTimeStamp();

    WrittenFile out;
    out.fileNumber = r.fileNumber;
    out.fileName = Art123FileName(activeEmployerId, r.fileNumber);
    out.path = folders.DataDir() + out.fileName;
    out.count = int(r.rows.size());
    CommitExport(
        folders, out, doc.Bytes(),
        [&](const std::string& temp) { return ExportJournal(r, temp, out.path); },
        [&] { WriteMarks(folders, table->File(), r, progress); });
    if (progress) progress(100);
    return out;
}

WrittenFile RecreateArt123(const AppFolders& folders, std::uint32_t recNo) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    std::string fileNumber;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        table.Go(recNo);
        if (table.Eof() || table.RecNo() != recNo)
            throw Error(Format("Записът %d не съществува в %s.", recNo, TablePath(folders)));
        fileNumber = TrimmedText(table.GetFieldString(control::IntId));
    }
    if (fileNumber.empty())
        throw Error("Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване.");
    return RecreateArt123File(folders, fileNumber);
}

WrittenFile RecreateArt123File(const AppFolders& folders, const std::string& fileNumber) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    const int intId = table.FieldNumber(control::IntId);
    std::optional<Art123Document> doc;
    Cp1251 employerId;
    table.SetReadAhead(true);
    for (table.GotoTop(); !table.Eof(); table.Next()) {
        if (TrimmedText(table.GetFieldString(intId)) != fileNumber) continue;
        if (!doc) {
            employerId = table.GetFieldString(art123::NewEmployer);
            doc.emplace(table.GetFieldString(art123::PreviousEmployer), employerId);
        }
        doc->AddRow(table);
    }
    if (!doc)
        throw NothingToWrite(Format("Няма записи от файл за ЗЕФ No. %s в %s; файл не е създаден.",
                                    fileNumber, TablePath(folders)));
    return SaveRecreated(folders, fileNumber, employerId, *doc);
}

FolderChoice ClassifyFolder(const AppFolders& folders, const std::string& chosen) {
    if (chosen.empty()) return FolderChoice::None;
    if (chosen == folders.AppDir() + "data") return FolderChoice::DataFolder;
    return FolderChoice::Other;
}

Art123Notice FileInDataFolderNotice(const AppFolders& folders, const WrittenFile& file,
                                    bool recreated) {
    return {recreated ? kArt123RecopyCaption : kArt123ExportCaption,
            "Файлът за ЗЕФ е в " + folders.DataDir() + " с име " + file.fileName};
}

Art123Notice FileCopiedNotice(const WrittenFile& file, const std::string& folder) {
    return {kArt123ExportCaption, "Файлът за ЗЕФ е в " + folder + " с име " + file.fileName};
}

Art123Notice CopyFailedNotice(const WrittenFile& file, const std::string& folder) {
    return {kArt123RecopyCaption,
            "Неуспешен опит за копиране на " + file.path + " в <Dir> " + folder};
}

}  // namespace rvm
